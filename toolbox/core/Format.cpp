/*
 * Turns numbers and dates into text, plainly or by a pattern. Format picks the route from the
 * value's kind and the pattern: dates go to formatDate, numbers to formatNumber, which chooses a
 * section by sign and hands it to formatNumberSection. That one counts the section's placeholders,
 * rounds with toDecimal and Digits, then walks the section again to write the result. Pattern
 * rounding works on decimal digits held as text, not on the binary value. NumberText and
 * GeneralNumberText use no pattern and rest on std::to_chars, which ignores the locale.
 */
#include "toolbox/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "toolbox/core/Cp1252.h"

namespace Toolbox37 {
namespace {

std::string expForm(std::string mant, int exp) {
  // mant is digits with optional '.', exp is the decimal exponent.
  char buf[16];
  // At least two exponent digits are written, with a sign: 20 gives "E+20", -7 gives "E-07", 100
  // gives "E+100".
  std::snprintf(buf, sizeof buf, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
  return mant + buf;
}

template <class T>
std::string Shortest(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // Zero lies below 1e-5 and would otherwise come out in exponent form. Negative zero compares
  // equal and loses its sign here.
  if (value == 0) return "0";
  char buf[64];
  double mag = std::fabs(static_cast<double>(value));
  if (mag >= 1e-5 && mag < 1e15) {
    // The type of value matters: to_chars finds the shortest digits for T itself, so a float 0.1
    // gives "0.1". Passing mag instead would give the longer digits of a double.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, r.ptr);
  }
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string s(buf, r.ptr);
  size_t e = s.find('e');
  int exp = std::atoi(s.c_str() + e + 1);
  return expForm(s.substr(0, e), exp);
}

// A non-negative number as decimal digits: value = 0.digits x 10^point.
struct Decimal {
  std::string digits;
  // The number of digits before the decimal point, which may be zero or negative: 12.5 is "125"
  // with 2, 0.05 is "5" with -1.
  int point = 1;
};

// The digits of to_chars' scientific form "[-]d.ddde+XX" (the sign dropped).
Decimal fromScientific(std::string s) {
  if (s[0] == '-') s.erase(0, 1);
  size_t e = s.find('e');
  Decimal d;
  // Leaves out the dot at index 1; "1e+20" has none, and e is then 1. "1.5e-07" becomes digits
  // "15" with point -6.
  d.digits = s.substr(0, 1) + (e > 2 ? s.substr(2, e - 2) : std::string());
  d.point = std::atoi(s.c_str() + e + 1) + 1;
  return d;
}

std::string General(double value, int digits, char point) {
  if (std::isnan(value) || std::isinf(value) || value == 0) return Shortest(value);
  // Rounded to `digits` significant digits, trailing zeros dropped; exp is the decimal exponent of the first.
  char buf[64];
  // The precision counts the digits behind the first, hence digits - 1. Rounding comes before the
  // choice of form, so 999999999999999.9 at 15 digits becomes 1 with exponent 15 and is written
  // "1E+15".
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
  Decimal d = fromScientific(std::string(buf, r.ptr));
  std::string& mant = d.digits;
  while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
  const int exp = d.point - 1;
  std::string out = value < 0 ? "-" : "";
  if (exp < -5 || exp >= digits) {
    out += mant.substr(0, 1);
    if (mant.size() > 1) out += point + mant.substr(1);
    return expForm(out, exp);
  }
  if (exp < 0) {
    out += '0';
    out += point;
    // 0.00012 has mant "12" and exp -4, so three zeros go between the point and the digits.
    out.append(static_cast<size_t>(-exp - 1), '0');
    return out + mant;
  }
  auto intLen = static_cast<size_t>(exp) + 1;
  // 1200 has mant "12" and intLen 4 and gets its two zeros back; 12.5 has mant "125" and intLen 2
  // and is split behind "12".
  if (mant.size() <= intLen) return out + mant + std::string(intLen - mant.size(), '0');
  return out + mant.substr(0, intLen) + point + mant.substr(intLen);
}

// ---- number patterns ----

struct NumSection {
  std::string text;
};

// Cuts at semicolons outside quotes and escapes. Quotes and backslashes stay in the pieces, as
// formatNumberSection reads them again. At least one piece comes back, even for an empty pattern,
// so formatNumber may use secs[0] unchecked.
std::vector<std::string> splitSections(std::string_view p) {
  std::vector<std::string> out(1);
  bool quote = false;
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '"') quote = !quote;
    if (!quote && c == '\\' && i + 1 < p.size()) {
      out.back() += c;
      out.back() += p[++i];
      continue;
    }
    if (!quote && c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

// The shortest decimal digits of a non-negative number; a Single is taken with its own (2.675 as a Single is
// 2.67499995 as a Double).
Decimal toDecimal(double mag, bool single) {
  Decimal d;
  if (mag == 0) {
    d.digits = "0";
    return d;
  }
  char buf[64];
  auto r = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(mag), std::chars_format::scientific)
                  : std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific);
  return fromScientific(std::string(buf, r.ptr));
}

// Rounds a decimal to `decimals` places, half away from zero on its decimal digits (so 2.675 gives 2.68
// although the binary value is a little below), and gives the integer and fraction digits.
void Digits(Decimal d, int decimals, std::string& intDigits, std::string& fracDigits) {
  std::string digs = d.digits;
  int point = d.point;
  // keep is how many leading digits survive. For 2.675 to two places the digits are "2675", point
  // 1 and keep 3; the next digit, 5, turns "267" into "268", giving "2" and "68".
  const int keep = point + decimals;
  // The number is below a tenth of the last place wanted, so it rounds to zero: 0.001 to one place
  // has keep -1.
  if (keep < 0) {
    digs = "0";
    point = 1;
  } else if (keep < static_cast<int>(digs.size())) {
    const bool up = digs[static_cast<size_t>(keep)] >= '5';
    digs.resize(static_cast<size_t>(keep));
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digs[static_cast<size_t>(i)] == '9') digs[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++digs[static_cast<size_t>(i)];
      } else {
        // The carry ran past the front. 9.99 to one place turns "99" into "00", then "100" with
        // point 2, so 10.0. 0.06 to one place keeps no digit and becomes "1" with point 0, so 0.1.
        digs.insert(digs.begin(), '1');
        ++point;
      }
    }
    if (digs.empty()) {
      digs = "0";
      point = 1;
    }
  }
  // Positions outside the digits read as 0. This supplies the zeros right behind the point of 0.05
  // as well as the padding after a short number.
  auto digitAt = [&](int idx) { return idx >= 0 && idx < static_cast<int>(digs.size()) ? digs[static_cast<size_t>(idx)] : '0'; };
  intDigits.clear();
  fracDigits.clear();
  for (int i = 0; i < point; ++i) intDigits += digitAt(i);
  if (intDigits.empty()) intDigits = "0";
  for (int i = 0; i < decimals; ++i) fracDigits += digitAt(point + i);
}

std::string formatNumberSection(double value, const std::string& sec, bool withSign, bool single) {
  // Analyse placeholders.
  int intZeros = 0, intHashes = 0, fracZeros = 0, fracHashes = 0;
  bool seenDot = false, thousands = false, percent = false, sci = false;
  int expDigits = 0;
  bool expPlus = false;
  bool quote = false;
  for (size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    if (c == '"') { quote = !quote; continue; }
    if (quote) continue;
    if (c == '\\') { ++i; continue; }
    // An E is an exponent mark only before + or -; elsewhere it is literal text. Its placeholders
    // are skipped here so that they are not counted as fraction digits.
    if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
      sci = true;
      expPlus = sec[i + 1] == '+';
      size_t k = i + 2;
      while (k < sec.size() && (sec[k] == '0' || sec[k] == '#')) { ++expDigits; ++k; }
      i = k - 1;
      continue;
    }
    if (c == '0') (seenDot ? fracZeros : intZeros)++;
    else if (c == '#') (seenDot ? fracHashes : intHashes)++;
    else if (c == '.') seenDot = true;
    else if (c == ',' && !seenDot) thousands = true;
    else if (c == '%') percent = true;
  }
  const double mag = std::fabs(value);
  Decimal dec = toDecimal(mag, single);
  // Moving the decimal point by two places keeps the digits exact, which multiplying the double by
  // 100 might not.
  if (percent && mag != 0) dec.point += 2;
  int exponent = 0;
  const int decimals = fracZeros + fracHashes;
  std::string ip, fp;
  if (sci && mag != 0) {
    // Shift the point behind the leading placeholders' worth of significant digits.
    const int lead = std::max(1, intZeros + intHashes);
    // 12345 in "0.00E+00" has point 5 and lead 1, so the exponent is 4 and the text "1.23E+04".
    exponent = dec.point - lead;
    dec.point = lead;
    Digits(dec, decimals, ip, fp);
    if (static_cast<int>(ip.size()) > lead) {
      // Rounding carried into a new digit.
      exponent += 1;
      // 9.996 in "0.00E+00" first rounds to 10.00. dec still holds the unrounded digits, so they
      // are rounded once more with the point one place further left, giving "1.00E+01".
      dec.point = lead - 1;
      Digits(dec, decimals, ip, fp);
    }
  } else {
    Digits(dec, decimals, ip, fp);
  }
  // Trim optional fraction digits.
  while (static_cast<int>(fp.size()) > fracZeros && !fp.empty() && fp.back() == '0') fp.pop_back();
  // Integer digits: drop leading zeros beyond the required count.
  size_t nz = ip.find_first_not_of('0');
  // A zero integer part vanishes unless a 0 placeholder asks for it: 0.5 in "#.##" gives ".5".
  ip = nz == std::string::npos ? "" : ip.substr(nz);
  if (static_cast<int>(ip.size()) < intZeros) ip.insert(0, static_cast<size_t>(intZeros) - ip.size(), '0');
  // Grouping follows the zero padding, so filled zeros are grouped too: 12 in "0,000" gives
  // "0,012".
  if (thousands) {
    std::string g;
    int cnt = 0;
    for (size_t i = ip.size(); i-- > 0;) {
      g.insert(g.begin(), ip[i]);
      if (++cnt % 3 == 0 && i > 0) g.insert(g.begin(), ',');
    }
    ip = g;
  }
  // Emit: walk the pattern, placing all integer digits at the first integer placeholder.
  std::string out;
  bool intDone = false, dotSeen = false;
  size_t fracPos = 0;
  quote = false;
  for (size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    if (c == '"') { quote = !quote; continue; }
    if (quote) { out += c; continue; }
    if (c == '\\' && i + 1 < sec.size()) { out += sec[++i]; continue; }
    if (sci && (c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
      out += c;
      if (exponent < 0) out += '-';
      else if (expPlus) out += '+';
      std::string ed = std::to_string(std::abs(exponent));
      if (static_cast<int>(ed.size()) < expDigits) ed.insert(0, static_cast<size_t>(expDigits) - ed.size(), '0');
      out += ed;
      size_t k = i + 2;
      while (k < sec.size() && (sec[k] == '0' || sec[k] == '#')) ++k;
      i = k - 1;
      continue;
    }
    if (!dotSeen && (c == '0' || c == '#' || c == ',')) {
      if (!intDone) { out += ip; intDone = true; }
      continue;
    }
    if (c == '.') {
      if (!intDone) { out += ip; intDone = true; }
      dotSeen = true;
      if (!fp.empty()) out += '.';
      continue;
    }
    if (dotSeen && (c == '0' || c == '#')) {
      // Trimmed zeros leave fp shorter than the pattern; the placeholders left over write nothing.
      if (fracPos < fp.size()) out += fp[fracPos];
      ++fracPos;
      continue;
    }
    out += c;
  }
  if (!intDone && !dotSeen) out = ip + out;
  // Judged by the digits written, not by value, so -0.001 in "0.00" gives "0.00" without a minus.
  bool isZero = ip.find_first_not_of("0,") == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
  if (withSign && value < 0 && !isZero) out.insert(0, "-");
  return out;
}

std::string formatNumber(double value, std::string_view pattern, bool single = false) {
  if (!std::isfinite(value)) return Shortest(value);
  auto secs = splitSections(pattern);
  // The zero section is chosen before rounding, so 0.001 still takes the first section, as does
  // zero when the third is empty.
  if (secs.size() >= 3 && value == 0 && !secs[2].empty()) return formatNumberSection(0, secs[2], false, single);
  if (value < 0 && secs.size() >= 2) {
    // An empty second section falls back to the first with a minus. A filled one gets no minus and
    // has to show the sign itself: -5 in "0;(0)" gives "(5)".
    if (secs[1].empty()) return formatNumberSection(value, secs[0], true, single);
    return formatNumberSection(value, secs[1], false, single);
  }
  return formatNumberSection(value, secs[0], true, single);
}

// ---- date patterns ----

const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

bool isDatePattern(std::string_view p) {
  std::string u = cp1252::Upper(p);
  for (const char* tok : {"YY", "MM", "DD", "HH", "NN", "SS", "H:", "AM/PM", "D-", "M-", "D/", "M/"})
    if (u.find(tok) != std::string::npos) return true;
  return false;
}

std::string formatDate(Date d, std::string_view pattern) {
  DateParts p = d.Parts();
  std::string out;
  // Read below with positions taken from pattern, so both must have the same length.
  std::string u = cp1252::Upper(pattern);
  bool ampm = u.find("AM/PM") != std::string::npos;
  // Decides what m means: one or two m after an hour are minutes as long as no other pattern
  // letter or plain literal except ':' and blanks comes between. "hh:mm" shows minutes, "yyyy-mm"
  // the month.
  bool lastWasHour = false;
  for (size_t i = 0; i < pattern.size();) {
    char c = static_cast<char>(cp1252::UpperChar(static_cast<uint8_t>(pattern[i])));
    size_t run = 1;
    while (i + run < pattern.size() &&
           cp1252::UpperChar(static_cast<uint8_t>(pattern[i + run])) == static_cast<uint8_t>(c))
      ++run;
    if (pattern[i] == '"') {
      size_t e = pattern.find('"', i + 1);
      if (e == std::string_view::npos) e = pattern.size();
      out += pattern.substr(i + 1, e - i - 1);
      i = e + 1;
      continue;
    }
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      out += pattern[i + 1];
      i += 2;
      continue;
    }
    // Has to come before the switch, which would read the M as a month. The letters are copied
    // from pattern and keep its case.
    if (u.compare(i, 5, "AM/PM") == 0) {
      out += p.Hour < 12 ? pattern.substr(i, 2) : std::string_view(pattern.substr(i + 3, 2));
      i += 5;
      continue;
    }
    switch (c) {
      case 'Y':
        out += run >= 3 ? std::to_string(p.Year) : Two(p.Year % 100);
        break;
      case 'M':
        if (lastWasHour && run <= 2) out += run == 2 ? Two(p.Minute) : std::to_string(p.Minute);
        else if (run == 1) out += std::to_string(p.Month);
        else if (run == 2) out += Two(p.Month);
        else if (run == 3) out += std::string(kMonthNames[p.Month - 1]).substr(0, 3);
        else out += kMonthNames[p.Month - 1];
        break;
      case 'D':
        if (run == 1) out += std::to_string(p.Day);
        else if (run == 2) out += Two(p.Day);
        else if (run == 3) out += std::string(kDayNames[p.Weekday - 1]).substr(0, 3);
        else out += kDayNames[p.Weekday - 1];
        break;
      case 'H': {
        int h = p.Hour;
        // On the 12-hour clock 0 and 12 both show as 12, and 13 as 1.
        if (ampm) { h %= 12; if (h == 0) h = 12; }
        out += run >= 2 ? Two(h) : std::to_string(h);
        break;
      }
      case 'N':
        out += run >= 2 ? Two(p.Minute) : std::to_string(p.Minute);
        break;
      case 'S':
        out += run >= 2 ? Two(p.Second) : std::to_string(p.Second);
        break;
      default:
        out.append(pattern.substr(i, run));
        break;
    }
    if (c == 'H') lastWasHour = true;
    else if (c != ':' && c != ' ') lastWasHour = false;
    i += run;
  }
  return out;
}

}  // namespace

std::string NumberText(double value) { return Shortest(value); }
std::string NumberText(float value) { return Shortest(value); }
std::string GeneralNumberText(double value, char decimalPoint) { return General(value, 15, decimalPoint); }
// Widening a float to double is exact but brings a tail, 0.1 becoming 0.10000000149; rounding to
// seven digits removes it.
std::string GeneralNumberText(float value, char decimalPoint) { return General(value, 7, decimalPoint); }

std::string Format(const Variant& value, std::string_view pattern) {
  if (value.IsNull()) return "";
  if (pattern.empty()) return value.ToString();
  std::string up = cp1252::Upper(pattern);
  // Text is read as a date only when it is not numeric and the pattern is a date pattern. A date
  // with a number pattern falls through to the number formatting below.
  if (value.IsDate() || (value.IsString() && !value.IsNumeric() && isDatePattern(pattern))) {
    Date d = value.ToDate();
    if (up == "SHORT DATE") return formatDate(d, "yyyy-mm-dd");
    if (up == "LONG TIME") return formatDate(d, "hh:nn:ss");
    if (up == "SHORT TIME") return formatDate(d, "hh:nn");
    if (up == "GENERAL DATE") return d.ToString();
    if (isDatePattern(pattern)) return formatDate(d, pattern);
  }
  if (value.IsString() && !value.IsNumeric()) return value.ToString();
  double v = value.ToDouble();
  if (up == "GENERAL NUMBER") return NumberText(v);
  // v is a double by now; the flag lets toDecimal go back to the digits of the Single.
  const bool single = value.Holds<float>();
  if (up == "FIXED") return formatNumber(v, "0.00", single);
  if (up == "STANDARD") return formatNumber(v, "#,##0.00", single);
  if (up == "PERCENT") return formatNumber(v, "0.00%", single);
  if (isDatePattern(pattern)) return formatDate(Date(v), pattern);
  return formatNumber(v, pattern, single);
}

}  // namespace Toolbox37
