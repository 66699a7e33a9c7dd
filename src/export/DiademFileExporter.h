#pragma once
// The DIAdem pair of one recording: an XML descriptor (".tdm") that
// describes one channel group with a time channel and one channel per
// recording channel, and a binary data file (".tdx") with every value as a
// little-endian 64-bit double, one block per channel. DIAdem and LabVIEW
// read the pair; the descriptor's "inc" blocks point into the data file.
//
// The two files are written as a set: both go to temporary files in the
// target folder and replace the old pair only when both are complete, so
// an existing pair is never left half replaced. The data file is streamed
// block by block; memory does not grow with the recording's length.
//
// Everything here runs on the calling thread (the UI thread or plova-cli).

#include "export/ExportParameter.h"
#include "recording/Recording.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace plova {

class TSafeFileWriter;
class TXmlWriter;

class TDiademFileExporter {
public:
  // Takes the recording's file name as the provisional target. The
  // recording is not owned; it must outlive the exporter.
  explicit TDiademFileExporter(TRecording& recording);

  // Writes path's descriptor (extension replaced by ".tdm") and the data file
  // beside it (".tdx"). A recording without channels is refused with
  // EOvraError before anything is created. A file that cannot be written
  // raises EFileError; then neither existing file has changed. Answers
  // false when OnProgress asked to stop (nothing replaced either).
  bool Export(const std::filesystem::path& path);

  // The descriptor text Export writes for path, without touching a file.
  std::string DescriptorText(const std::filesystem::path& path);

  const std::filesystem::path& DescriptorPath() const { return FDescriptorPath; }
  const std::filesystem::path& DataPath() const { return FDataPath; }

  // Called after every written piece of the data file with the bytes done
  // and the bytes in all; answers false to stop the export.
  TExportProgress OnProgress;

private:
  void SetTarget(const std::filesystem::path& path);
  void CheckChannels() const;
  void WriteDescriptor(TXmlWriter& xml) const;
  void WriteDocumentHead(TXmlWriter& xml) const;
  void WriteBlockList(TXmlWriter& xml) const;
  void WriteRoot(TXmlWriter& xml) const;
  void WriteGroup(TXmlWriter& xml) const;
  void WriteTimeChannel(TXmlWriter& xml) const;
  void WriteChannel(TXmlWriter& xml, int i) const;
  void WriteSubmatrices(TXmlWriter& xml) const;
  void WriteTimeColumn(TXmlWriter& xml) const;
  void WriteChannelColumn(TXmlWriter& xml, int i) const;
  void WriteLocalColumn(TXmlWriter& xml, int id, const std::string& description, int quantity, int submatrix,
                        const std::string& minimum, const std::string& maximum, int sequence) const;
  bool WriteData(TSafeFileWriter& file) const;
  double TimeValue(int record) const;
  double RecordBasedTime(int record) const;

  TRecording& FRecording;
  std::filesystem::path FFolder;
  std::string FBaseName;
  std::filesystem::path FDescriptorPath, FDataPath;
  int FChannelCount = 0;
  bool FStamped = false;
};

// The export's DIAdem case: writes the pair for path as TDiademFileExporter
// does, the channels read as the export reads them (with their time shift
// while the X axis is time). Raises EOvraError for a recording without
// channels, EFileError when a file cannot be written.
void WriteDiademPair(TRecording& recording, const TExportParameter& params, const std::filesystem::path& path);

} // namespace plova
