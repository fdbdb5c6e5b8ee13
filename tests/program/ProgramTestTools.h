// Texts shared by the tests of the program's help.
#pragma once

#include <QString>

namespace ProgramTest {

/// The "Global options" section that ends the program's help at width 80,
/// indentation 12.
inline const QString globalOptionsText = "Global options:\n"
                                         "---------------\n"
                                         "\n"
                                         "--help, -h, -?\n"
                                         "            Display help about given subcommand.\n"
                                         "            If no subcommand is provided, this help about global options is\n"
                                         "            printed.\n"
                                         "--quiet, -q\n"
                                         "            Disable warning messages.\n"
                                         "--verbose, -v\n"
                                         "            Enable info and debug messages.\n"
                                         "--version, -V\n"
                                         "            Display version of the program.\n";

} // namespace ProgramTest
