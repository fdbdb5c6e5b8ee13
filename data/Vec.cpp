#include "data/Vec.h"

#include <cfloat>
#include <cmath>
#include <istream>
#include <ostream>
#include <string>

#include <QByteArray>
#include <QString>

namespace Ptv::Data {

namespace {

void writeComponent(std::ostream& out, int value)
{
    out << value;
}

void writeComponent(std::ostream& out, float value)
{
    // 9 significant digits read back exactly; the largest finite float needs
    // 10 so that its text does not round up to infinity.
    const int precision = std::fabs(value) == FLT_MAX ? 10 : 9;
    out << QString::number(static_cast<double>(value), 'g', precision).toStdString();
}

void readComponent(std::istream& in, int& value)
{
    int read = 0;
    in >> read;
    if (!in.fail())
        value = read;
    if (in.good())
        in.get(); // exactly one separator character, whatever it is
}

void readComponent(std::istream& in, float& value)
{
    if (in.peek() == std::char_traits<char>::eof()) {
        in.setstate(std::ios::failbit);
        return;
    }
    std::string token;
    for (;;) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof()) {
            in.clear(in.rdstate() & ~std::ios::failbit); // end of text ends the token
            break;
        }
        if (c == ' ')
            break;
        token.push_back(static_cast<char>(c));
    }
    bool ok = false;
    const float converted = QByteArray::fromRawData(token.data(), qsizetype(token.size())).toFloat(&ok);
    if (ok)
        value = converted;
}

} // namespace

template <typename T, int N>
std::ostream& operator<<(std::ostream& out, const Vec<T, N>& v)
{
    for (int i = 0; i < N; ++i) {
        if (i > 0)
            out << ' ';
        writeComponent(out, v[i]);
    }
    return out;
}

template <typename T, int N>
std::istream& operator>>(std::istream& in, Vec<T, N>& v)
{
    for (int i = 0; i < N && !in.fail(); ++i)
        readComponent(in, v[i]);
    return in;
}

#define PTV_DATA_VEC_INSTANCE(T, N)                                     \
    template std::ostream& operator<<(std::ostream&, const Vec<T, N>&); \
    template std::istream& operator>>(std::istream&, Vec<T, N>&);
PTV_DATA_VEC_INSTANCE(int, 1)
PTV_DATA_VEC_INSTANCE(int, 2)
PTV_DATA_VEC_INSTANCE(int, 3)
PTV_DATA_VEC_INSTANCE(int, 4)
PTV_DATA_VEC_INSTANCE(float, 1)
PTV_DATA_VEC_INSTANCE(float, 2)
PTV_DATA_VEC_INSTANCE(float, 3)
PTV_DATA_VEC_INSTANCE(float, 4)
#undef PTV_DATA_VEC_INSTANCE

} // namespace Ptv::Data
