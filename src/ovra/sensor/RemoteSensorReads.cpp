/*
 * Fetches each sensor answer through the distributor and passes it to the sensor object's decode
 * method, so remote answers are decoded the same way as direct ones. When a fetch fails, the
 * object is cleared before the error is passed on.
 */
#include "ovra/sensor/RemoteSensorReads.h"

#include "base/DataUtils.h"
#include "ovra/link/TextHandler.h"
#include "ovra/link/TpDistributor.h"
#include "ovra/sensor/InputValues.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorValues.h"

namespace plova {

TOvraDeviceTexts DeviceTextsOf(TOvraTextHandler& handler, const std::string& isoCode) {
  TOvraDeviceTexts texts;
  texts.DeviceText = [&handler](int id) { return handler.DeviceText(id); };
  // isoCode is copied into the closure, while the handler is held only by reference.
  texts.ReloadLanguages = [&handler, isoCode] { handler.LoadLanguages(isoCode, "", true); };
  return texts;
}

void ReadSensorInfoRemote(TOvraTpDistributor& distributor, TOvraSensorInfo& info, TOvraTextHandler* texts) {
  info.DecodeInfoBlock(distributor.ReadSensorInfo());
  if (!texts) return;
  // The references are only queued here; FetchTexts then gets them from the master together.
  for (int id : info.ChannelTextReferences()) distributor.AddTextReference(id);
  distributor.FetchTexts(*texts);
  // The lines were rendered before the names' texts had arrived.
  info.RefreshInfoLines();
}

bool ReadSensorValuesRemote(TOvraTpDistributor& distributor, TOvraSensorValues& values) {
  std::vector<uint8_t> answer;
  try {
    answer = distributor.ReadSensorValues();
  } catch (...) {
    values.Clear();
    throw;
  }
  return values.DecodeValues(answer);
}

void ReadInputValuesRemote(TOvraTpDistributor& distributor, TOvraInputValues& inputs) {
  std::pair<std::vector<uint8_t>, std::vector<uint8_t>> answers;
  try {
    answers = distributor.ReadInputValues();
  } catch (...) {
    inputs.Clear();
    throw;
  }
  // The constellation is decoded first because DecodeInputValues splits the answer by the layout
  // built from it.
  inputs.DecodeConstellation(answers.first);
  inputs.DecodeInputValues(answers.second);
}

} // namespace plova
