#pragma once
// The live display: the panel's values and their labels, the live chart fed from the worker's
// latest values, and the panel's series, axis and time-window controls (which the recorded-run
// view shares).

#include <cstdint>

#include "app/MainControls.h"
#include "common/Sample.h"

namespace velmora {

class TLiveDisplay {
public:
    explicit TLiveDisplay(TMainContext& context) : c_(context) {}

    // --- members of the design ---
    bool degPerSec = false;  // the unit of every rate the window shows
    TCurrentValues display;  // what the labels show
    double firstTime = 0.0;
    bool firstSeen = false;
    int32_t pointCount = 0;
    int32_t chartStep = 0;
    int32_t chartCounter = 0;
    int32_t labelStep = 0;
    int32_t labelCounter = 0;
    double hourFactor = 3600.0;

    // The stored settings on the panel, once at the first show.
    void FirstShow();
    // A new live chart: it fills from the next sample on.
    void Restart();
    // `display` holds the worker's latest values (deg/s): scaled, charted and labelled.
    void ShowNewValues();
    void UpdateLabels();
    void AddChartPoints();
    void TrimChart();
    void ShowAxisBounds();
    void SetSeriesCaptions();  // in the unit of degPerSec
    void ApplyChartStep();     // after the settings were applied
    void DialogApplied();      // after the settings dialog

    // Handlers.
    void SeriesBoxClick(int series);
    void ch_tempClick();
    void BtnApClick();
    void BtnAutoClick();
    void TrDisplayChange(int position);

private:
    TMainContext& c_;
};

}  // namespace velmora
