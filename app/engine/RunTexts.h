#pragma once
// The message lines and label texts of the copy run.

#include <string>

namespace converter {

std::string CurrentTableLabel(const std::string& entry);
std::string CurrentTableLine(const std::string& entry);
std::string PostedLabel(long long posted);
std::string LastValueLabel(const std::string& keyText);
// Rows per second with two decimals and the decimal separator of the user's locale;
// `days` is the accumulated duration in days.
std::string PostRateLabel(long long attempted, double days);
std::string SeekRateLabel(long long attempted, double days);
std::string CompletedLine(long long attempted, long long posted);
std::string CancelledLine(long long attempted, long long posted);
std::string ExitLine(long long errors);

// A row error is its bare message; a table error its message after "***".
std::string TableErrorLine(const std::string& message);

// The user's locale decimal separator, read once.
char LocaleDecimalSeparator();

}  // namespace converter
