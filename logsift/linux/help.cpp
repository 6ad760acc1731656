#include "linux_help.h"

// logsift takes no command line: where it runs is all there is to say.
const LinuxHelp linux_help = {
    "logsift",
    " Usage logsift\n"
    "   run in the directory that holds the server's error log SYS$LOG.ERR\n",
};
