// Analog inputs: the model-dependent query and the conversions (millivolts, stepper-motor current, resistance,
// PT100 and table temperatures).
#include <cmath>
#include <iterator>

#include "tester/commandset/detail/CommandSetInternal.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/clsUtil__Conv.h"

namespace RZ5KTest {

using namespace commandset;

namespace {

// Fetches the controller's analog channels with one telegram and turns single channels into
// physical values on request. Tlg_AnalogInput_Query_ fills analogRaw_ and Tlg_AnalogInput_Value_
// only reads it, so a query has to come first. configModel_ picks both the reply layout and the
// units allowed for the channels from 22 on. Temperatures come out in hundredths of a degree,
// interpolated from a table for models 1 and 2 and through a PT100 conversion for models 3 and 4.
// Some values that cannot be given come back as marker numbers rather than errors.
constexpr int32_t kOutOfModel = 999999999;
constexpr int32_t kTableOutOfRange = -32768;
constexpr int32_t kResistanceOutOfRange = -999999;
constexpr int32_t kPT100OutOfRange = -9999;
// Raw window of both temperature tables.
constexpr int32_t kTableRawMin = 6480;
// Both limits are the end entries of the model-1 table. The model-2 table covers only 25274 to
// 58094, so raw values inside the window but beyond that table are extrapolated along its first or
// last segment.
constexpr int32_t kTableRawMax = 64105;

// Entries 1..43 of the model-1 table (entry k stands for 10 k - 210 degC).
constexpr int32_t kModel1Entries[] = {
    6480,  7988,  9486,  10970, 12442, 13905, 15361, 16806, 18244, 19672, 21093, 22510, 23920, 25320, 26720,
    28112, 29498, 30880, 32259, 33633, 35002, 36367, 37728, 39086, 40440, 41791, 43134, 44475, 45811, 47144,
    48474, 49800, 51119, 52435, 53750, 55056, 56361, 57663, 58957, 60252, 61540, 62824, 64105};
// Entries 1..41 of the model-2 table (entry k stands for 5 k - 105 degC).
constexpr int32_t kModel2Entries[] = {
    25274, 26125, 26972, 27815, 28663, 29502, 30340, 31179, 32018, 32853, 33688, 34518, 35348, 36179,
    37005, 37831, 38658, 39480, 40306, 41124, 41946, 42764, 43582, 44400, 45213, 46027, 46841, 47655,
    48464, 49274, 50083, 50888, 51694, 52499, 53300, 54101, 54902, 55703, 56500, 57297, 58094};

// 1023 counts stand for 5000 mV, so raw 512 gives 2502. The product is formed in 32 bits, which is
// enough for any two-byte channel.
int32_t millivolts(int32_t raw) { return Near(static_cast<double>(raw * 5000) / 1023.0, "Tlg_AnalogInput_Value_"); }

// The raw value in milliohms corrected for 1 GOhm in parallel. Raw 0 or below gives the marker, and so do raw values
// of 1 GOhm and above, where the correction has no finite positive result; a corrected value beyond the 32-bit range
// raises the standard overflow error.
int32_t Resistance(int32_t raw) {
  if (raw <= 0) return kResistanceOutOfRange;
  // Raw 100000 (100 ohms) becomes 100010 milliohms.
  const double denominator = 1.0 / raw - 1.0 / 1000000000.0;
  if (denominator <= 0) return kResistanceOutOfRange;
  return Near(1.0 / denominator, "Tlg_AnalogInput_Value_");
}

}  // namespace

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_AnalogInput_Query_(bool NTCMode_I) {
  switch (configModel_) {
    case 1:
    case 2: {
      const int32_t result = Execute(tlgAnalogInputG2, Request("Tlg_AnalogInput_Query_"), 51);
      for (int32_t ch = 0; ch < 25; ++ch) analogRaw_[ch] = Conv().Bytes2ToLong(In(2 * ch + 1), In(2 * ch));
      // Channel 25 is a single signed byte after the 25 words: 200 is stored as -56.
      const int32_t b = In(50);
      analogRaw_[25] = b >= 128 ? b - 256 : b;
      return result;
    }
    case 3:
    case 4: {
      const int32_t result =
          Execute(tlgAnalogInputG3, Request("Tlg_AnalogInput_Query_").Byte(NTCMode_I ? 1 : 0), 60);
      for (int32_t ch = 0; ch < 22; ++ch) analogRaw_[ch] = Conv().Bytes2ToLong(In(2 * ch + 1), In(2 * ch));
      for (int32_t ch = 22; ch < 26; ++ch) {
        // The four-byte channels follow the 22 words: channel 22 starts at byte 44 and channel 25
        // ends at byte 59, the last of the 60.
        const int32_t k = 44 + 4 * (ch - 22);
        analogRaw_[ch] = Conv().Bytes4ToLong(In(k + 3), In(k + 2), In(k + 1), In(k));
      }
      return result;
    }
    default:
      return 0;
  }
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_AnalogInput_Value_(int32_t ValueID_I, int32_t Unit_I) {
  static constexpr const char* Src = "Tlg_AnalogInput_Value_";
  if (ValueID_I >= 0 && ValueID_I <= 21) {
    const int32_t raw = analogRaw_[ValueID_I];
    switch (Unit_I) {
      case 0:
        return raw;
      case 2:
        return millivolts(raw);
      case 4:
        if (ValueID_I != 9) RaiseText(Src, "Err: 154445");
        // The millivolts are already rounded before this division: raw 1023 is 5000 mV and gives
        // 1250 here.
        if (configModel_ == 2) return Near(millivolts(raw) / 4.0, Src);
        if (configModel_ == 3 || configModel_ == 4) return Near(millivolts(raw) / 3.0, Src);
        return kOutOfModel;
      default:
        RaiseText(Src, "Err: 154446");
    }
  }
  // Negative IDs get here too. For models 1 to 4 the unit is checked before the ID; for other
  // models neither is checked and the marker is returned.
  switch (configModel_) {
    case 1:
    case 2:
      if (Unit_I != 0 && Unit_I != 3) RaiseText(Src, configModel_ == 1 ? "Err: 154447" : "Err: 154448");
      CheckSubscript(ValueID_I, 26, Src);
      if (Unit_I == 0) return analogRaw_[ValueID_I];
      return TableTemperature(analogRaw_[ValueID_I], configModel_ == 2);
    case 3:
    case 4: {
      if (Unit_I != 1 && Unit_I != 3) RaiseText(Src, "Err: 154449");
      CheckSubscript(ValueID_I, 26, Src);
      const int32_t r = Resistance(analogRaw_[ValueID_I]);
      if (Unit_I == 1) return r;
      // The marker must be caught before the conversion, which would otherwise take it for
      // -999.999 ohms.
      if (r == kResistanceOutOfRange) return kPT100OutOfRange;
      const double celsius = Conv().PT100OhmToCelsius(r / 1000.0);
      return Near(celsius * 100.0, Src);
    }
    default:
      return kOutOfModel;
  }
}

int32_t clsShareTlgRZ5KCtrl_V550::TableTemperature(int32_t raw, bool model2Table) const {
  if (raw < kTableRawMin || raw > kTableRawMax) return kTableOutOfRange;

  int32_t value = raw;
  if (model2Table) {
    if (configModel_ == 2) {
      // The shift comes after the window check, which therefore applies to the uncorrected raw
      // value.
      if (configADType_ == 1) value = raw + 13;
    } else if (configModel_ != 3 && configModel_ != 4) {
      RaiseText("Tlg_AnalogInput_Value_", "Err: 105340");
    }
  }
  // Entry k (1..top) of the table; the search never reads outside 1..top.
  const int32_t* const entries = model2Table ? kModel2Entries : kModel1Entries;
  const auto top = static_cast<int32_t>(model2Table ? std::size(kModel2Entries) : std::size(kModel1Entries));
  auto t = [&](int32_t k) { return entries[k - 1]; };
  const int32_t span = model2Table ? 500 : 1000;
  auto degrees = [&](int32_t k) { return model2Table ? 5 * k - 105 : 10 * k - 210; };

  int32_t lo = 1;
  int32_t hi = top;
  // nearbyint rounds halves to even in the default rounding mode, so a gap of 1 gives step 0 and
  // ends the search. Rounding 0.5 up would set mid to hi and could loop forever.
  int32_t step = static_cast<int32_t>(std::nearbyint((hi - lo) / 2.0));
  int32_t mid = lo + step;
  while (step != 0) {
    if (value > t(mid))
      lo = mid;
    else
      hi = mid;
    step = static_cast<int32_t>(std::nearbyint((hi - lo) / 2.0));
    mid = lo + step;
  }
  // lo and hi are neighbours now. Model-1 raw 20000 ends between entries 10 (19672, -110 degC) and
  // 11 (21093): -11000 + 328 * 1000 / 1421 gives -10769, that is -107.69 degC.
  return degrees(lo) * 100 +
         Near(static_cast<double>((value - t(lo)) * span) / static_cast<double>(t(hi) - t(lo)), "Tlg_AnalogInput_Value_");
}

}  // namespace RZ5KTest
