#pragma once
// The sensor services over the remote route: the distributor fetches the
// same answers the direct link would bring, in one aggregated message each,
// and the sensor objects decode them. What the objects cannot fetch
// themselves (device texts, which the master delivers in batches) is
// collected here and fetched before the results are shown.

#include "ovra/sensor/DeviceTexts.h"

#include <string>

namespace plova {

class TOvraInputValues;
class TOvraSensorInfo;
class TOvraSensorValues;
class TOvraTextHandler;
class TOvraTpDistributor;

// A device text handler in the form the sensor objects take: texts by
// number in its current language, and the language list reloaded from the
// device (selecting isoCode when the device offers it). The handler must
// outlive the result.
TOvraDeviceTexts DeviceTextsOf(TOvraTextHandler& handler, const std::string& isoCode);

// Message 2 through the master: the information block into info, then the
// device texts its channel names refer to into texts (when given).
void ReadSensorInfoRemote(TOvraTpDistributor& distributor, TOvraSensorInfo& info, TOvraTextHandler* texts);
// Message 3 through the master; answers the length mismatch flag.
bool ReadSensorValuesRemote(TOvraTpDistributor& distributor, TOvraSensorValues& values);
// Messages 9 and 25 through the master: the constellation the unit detects
// now, then the input values split by it.
void ReadInputValuesRemote(TOvraTpDistributor& distributor, TOvraInputValues& inputs);

} // namespace plova
