// Parameterized cases as ctest and a terminal show them: each named for what
// it holds, its description's words run together and capitalised
// ("server ahead, /b: warns" is ServerAheadBWarns), and printed by that
// description where googletest shows a case's value ("where GetParam() =")
// instead of the bytes of its record.
#pragma once
#include <cctype>
#include <ostream>
#include <string>

namespace support {

inline std::string case_name(const std::string& description) {
    std::string name;
    bool word_start = true;
    for (unsigned char c : description) {
        if (!std::isalnum(c)) {
            word_start = true;
            continue;
        }
        name += word_start ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
        word_start = false;
    }
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P, for a case with a name.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return case_name(info.param.name);
    }
};

// For a PrintTo of the case's own type: PrintTo(c, os) { print_case(c.name, os); }.
inline void print_case(const std::string& description, std::ostream* os) { *os << '"' << description << '"'; }

}  // namespace support
