// The check's report: one self-contained Greek HTML document that an
// accountant prints on A4 and files (no script, nothing from outside), the
// same for machines as JSON, and the few lines the terminal shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "safety/check/check_verdict.h"
#include "safety/report/check_report_inputs.h"

namespace qor::qorvat::safety {

std::string UnreadableRecordHtml(const UnreadableRecord& record);
std::string UnreadableRecordJson(const UnreadableRecord& record);
// The lines the terminal shows.
std::string UnreadableRecordSummary(const UnreadableRecord& record, const std::string& reportPath);

std::string CheckReportHtml(const CheckReport& report);
std::string CheckReportJson(const CheckReport& report);
// The verdict and the tables that differ, for the terminal.
std::string CheckSummary(const CheckReport& report, const std::string& reportPath);

}  // namespace qor::qorvat::safety
