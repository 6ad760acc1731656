// LOGSIFT.COM's screen route in a graphics mode: VGAPROBE sets VGA mode 12h,
// LOGSIFT writes its report to the console, and VGAPROBE reads the pixels
// back.
#include <gtest/gtest.h>

#include <sstream>

#include "dos_test.h"
#include "support.h"

namespace {

const char* const workstation = "pc_clock = 1995-03-14 17:02:40.75\r\n";  // one report on every run

class GraphicsScreen : public support::DosTest {
protected:
    GraphicsScreen() : DosTest(DOS_BIN_DIR, {"LOGSIFT.COM", "NETSIM.COM", "VGAPROBE.COM"}) {}
};

// The report's rows are drawn in a colour that shows, each row of text with
// pixels lit and every other row black: from the top of the screen that the
// mode set left, and from its last row, where each line scrolls the rows
// above up (the rows that come in blank).
TEST_F(GraphicsScreen, TheReportIsSeenInVgaMode12h) {
    std::system(("mkdir -p '" + dir + "/LOG'").c_str());
    put("LOG/SYS$LOG.ERR", support::read_file(EXAMPLES_DIR "/SYSTEM/SYS$LOG.ERR"));
    put("WS.NET", workstation);
    step("NETSIM.COM WS.NET > NUL");
    step("CD LOG");
    step("..\\LOGSIFT.COM > ..\\REPORT.TXT");
    step("..\\VGAPROBE.COM 12");
    step("..\\LOGSIFT.COM");
    step("..\\VGAPROBE.COM lit > ..\\TOP.TXT");
    step("..\\VGAPROBE.COM 12 bottom");
    step("..\\LOGSIFT.COM");
    step("..\\VGAPROBE.COM lit > ..\\BOTTOM.TXT");
    step("CD ..");
    run();

    std::string report = got("REPORT.TXT");
    std::vector<bool> text_rows;  // of the report, from its first line
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        text_rows.push_back(line.find_first_not_of(" \r") != std::string::npos);
    ASSERT_GT(text_rows.size(), 2u) << report;
    // Mode 12h has 30 rows; the bottom one is never written, and the
    // report's last line end leaves the row above it blank.
    const int rows = 30;
    struct Case {
        const char* file;
        int first_row;
    } cases[] = {{"TOP.TXT", 0}, {"BOTTOM.TXT", rows - 2 - static_cast<int>(text_rows.size())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string lit = got(c.file);
        for (int row = 0; row < rows; ++row) {
            int line = row - c.first_row;
            bool text = line >= 0 && line < static_cast<int>(text_rows.size()) && text_rows[line];
            bool shown = lit.find("row " + std::to_string(row) + " ") != std::string::npos;
            EXPECT_EQ(shown, text) << "row " << row << ":\n" << lit << "\n" << report;
        }
    }
}

}  // namespace
