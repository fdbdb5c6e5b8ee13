#include "program/StdOutput.h"

#include <iostream>
#include <string>

namespace Ptv::Program {

void printToStdout(const QString& text)
{
    const std::string bytes = text.toStdString();
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void flushStdout()
{
    std::cout.flush();
}

} // namespace Ptv::Program
