// Captures what the code under test writes to std::cout or std::cerr.
#pragma once

#include <QString>

#include <iostream>
#include <sstream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class OutputCapture
{
public:
    explicit OutputCapture(std::ostream& stream)
        : m_stream(stream)
        , m_old(stream.rdbuf(m_buffer.rdbuf()))
    {
    }
    ~OutputCapture() { m_stream.rdbuf(m_old); }

    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    QString text() const { return QString::fromStdString(m_buffer.str()); }
    void clear() { m_buffer.str(std::string()); }

private:
    std::ostream& m_stream;
    std::ostringstream m_buffer;
    std::streambuf* m_old;
};
