#pragma once
// Hands a file from a second "plova FILE" to the instance already running for
// the same user, over a local socket in the user's private runtime folder.
// The message is a 4-byte little-endian length followed by the path bytes;
// the receiver answers one byte once it has taken the file.

#include <QObject>

#include <filesystem>
#include <functional>
#include <string>

class QByteArray;
class QLocalServer;
class QLocalSocket;

namespace plova {

enum class THandoverBlock { Incomplete, Invalid, Complete };

// The longest path a hand-over carries (PATH_MAX).
constexpr uint32_t kHandoverMaxPath = 4096;

QByteArray EncodeHandover(const std::string& path);
// Reads a received block. Complete only when the block holds exactly the
// length its prefix announces; a longer block, a zero or an oversized length
// is Invalid.
THandoverBlock DecodeHandover(const QByteArray& block, std::string& path);

std::filesystem::path HandoverSocketPath();

// Sends the file (made absolute: the running instance has its own current
// folder) and waits for the answer. False when no instance of this user
// answers, so the caller starts normally.
bool HandFileToRunningInstance(const std::string& file, const std::filesystem::path& socket = HandoverSocketPath());

class TFileHandoverServer : public QObject {
  Q_OBJECT
public:
  explicit TFileHandoverServer(std::filesystem::path socket = HandoverSocketPath(), QObject* parent = nullptr);
  ~TFileHandoverServer() override;

  // Starts listening. False when another live instance already serves the
  // socket (this one then receives nothing) or the socket cannot be made.
  bool Listen();

  // Called on the UI thread, after the sender has its answer.
  std::function<void(const std::string&)> OnFile;

private:
  void Accept();
  void Read(QLocalSocket* socket);

  std::filesystem::path FSocket;
  QLocalServer* FServer;
};

} // namespace plova
