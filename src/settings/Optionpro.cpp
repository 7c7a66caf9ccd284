#include "settings/Optionpro.h"

namespace velmora {

TOptionPro::TOptionPro() { SetDefault(); }

void TOptionPro::SetDefault() {
    version = kVersion;
    showX = showY = showZ = 0;
    showMeanX = showMeanY = showMeanZ = 0;
    axisMin = -30.0f;
    axisMax = 30.0f;
    displayTime = 10;
    meanTime = 50;
    sampleRate = 1;
    impulseFreq = 100;
    port = 0;
    sampleIndex = 0;
    address = 100;
    quality = 2000;
    faultTime = 100;
    timeMode = kTimeFloat;
    timeScale = 4.340277e-6;
    modeWork = kModeNormal;
    protocol = 0;
    baud = 5;
    addressEnable = 0;
    adTime = 24;
    adX = 0;
    adY = 1;
    adZ = 2;
    adTemp = 3;
    command = 10;
    driftTime = 100.0f;
    passbandX = passbandY = passbandZ = 50;
    randomWalkTime = 10.0f;
    earthRate = 11.78;
    fileHandle = -1;
    requestTag = 99;
    regulationPath.clear();
}

TOptionPro& TOptionPro::Assign(const TOptionPro& source) {
    if (this == &source) return *this;
    const int32_t handle = fileHandle;
    *this = source;
    fileHandle = handle;
    return *this;
}

// TODO(settings): Load and Save of the 118-byte layout.
void TOptionPro::Load() {}
void TOptionPro::Save() {}

}  // namespace velmora
