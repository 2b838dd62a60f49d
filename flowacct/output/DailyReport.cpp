#include "flowacct/output/DailyReport.h"

namespace flowacct::output {

void writeDayPages(network::State&, ReportStreams&, const platform::Date&) {}

void writeStorageNote(network::State&, ReportStreams&) {}

}  // namespace flowacct::output
