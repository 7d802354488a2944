/*
 * Converts dialog field text into 32-bit integer and float members and back, and builds the
 * messages a refused field shows. Parsing strips blanks and one '+', requires from_chars to use up
 * all the rest, and checks the range afterwards. Floats are shown with six significant digits.
 * DdxShownAtMost and DdxShownAtLeast move a bound to a number that keeps its value when formatted
 * and parsed again, so a bound named in a message can be typed back.
 */
#include "platform/DataExchange.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text between leading and trailing blanks, without one leading '+'
// (which from_chars does not take); a sign of its own after the '+' stays
// and is refused by the conversion.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // from_chars refuses a leading '+', so it is removed here; "+-5" and "++5" come back empty and
    // fail like an empty field.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            return {};
    }
    return text;
}
} // namespace

bool DdxParseInt(std::string_view text, std::int32_t& value)
{
    text = Trimmed(text);
    if (text.empty())
        return false;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    // Partial parses are refused: "12abc" stops at 'a'. A number beyond 64 bits fails with an
    // error, and one beyond 32 bits is refused by the check below.
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool DdxParseFloat(std::string_view text, float& value)
{
    text = Trimmed(text);
    if (text.empty())
        return false;
    double d = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    // from_chars takes "inf" and "nan", and a double such as 1e39 has no finite float, so both are
    // refused here.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(d);
    return true;
}

std::string DdxFormatInt(std::int64_t value) { return std::to_string(value); }

std::string DdxFormatFloat(float value)
{
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, double(value), std::chars_format::general, 6);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

float DdxShownAtMost(float value)
{
    if (!std::isfinite(value))
        return value;
    float shown = 0.0f;
    if (DdxParseFloat(DdxFormatFloat(value), shown) && shown <= value)
        return shown;
    // Showing it rounds it up: one unit of the sixth digit lower, or one more
    // where the float nearest to that rounds up again.
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(double(value)))) - 5.0);
    // unit is one in the sixth significant digit. For 0.1234567, which shows as 0.123457,
    // floor(log10) is -1, unit is 1e-6 and d starts at 0.123456. Zero shows as itself and returns
    // above, so log10 never sees it.
    double d = std::floor(double(value) / unit) * unit;
    for (int i = 0; i < 3; ++i, d -= unit)
        if (DdxParseFloat(DdxFormatFloat(float(d)), shown) && shown <= value)
            return shown;
    return value;
}

float DdxShownAtLeast(float value) { return -DdxShownAtMost(-value); }

std::string DdxIntRangeMessage(std::int64_t min, std::int64_t max)
{
    return "Please enter an integer between " + DdxFormatInt(min) + " and " + DdxFormatInt(max) + ".";
}

std::string DdxFloatRangeMessage(float min, float max)
{
    return "Please enter a number between " + DdxFormatFloat(min) + " and " + DdxFormatFloat(max) + ".";
}

std::string DdxFloatAboveMessage(float min)
{
    return "Please enter a number greater than " + DdxFormatFloat(min) + ".";
}
