#include "file_text.h"

namespace netsim {

// In NetsimKey's order.
const char* const key_names[netsim_key_count] = {
    "dos_version",
    "pc_clock",
    "shell",
    "connection_id",
    "access_result",
    "object_id",
    "access_level",
    "server_info_result",
    "server_name",
    "version",
    "subversion",
    "max_connections",
    "connections_in_use",
    "console_operator",
    "set_result",
    "server_clock",
    "server_offset",
    "server_clock_bytes",
    "sets",
    "last_set",
    "requests",
};

}  // namespace netsim
