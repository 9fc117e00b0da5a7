#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstddef>

namespace scan {

// A QString over a text that lives as long as the program (a u"" literal or a table
// of them): the text is neither copied nor allocated.
inline QString fixed_text(QStringView literal) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(literal.utf16()), literal.size());
}

// A short text built in place and turned into a QString with one allocation. Text past
// the capacity is dropped; callers size it for their longest text.
template <std::size_t Capacity> class Short_Text {
public:
    void add(char16_t c) {
        if (size_ < Capacity)
            units_[size_++] = c;
    }
    void add(QStringView text) {
        const auto count =
            std::min<std::size_t>(static_cast<std::size_t>(text.size()), Capacity - size_);
        std::copy_n(text.utf16(), count, units_ + size_);
        size_ += count;
    }
    // n in decimal.
    void add_number(unsigned long long n) {
        char16_t digits[20];
        int count = 0;
        do {
            digits[count++] = static_cast<char16_t>(u'0' + n % 10);
            n /= 10;
        } while (n > 0);
        while (count > 0)
            add(digits[--count]);
    }
    // n in decimal with a leading 0 when it has one digit.
    void add_two_digits(unsigned n) {
        if (n < 10)
            add(u'0');
        add_number(n);
    }
    QString text() const {
        return QString(reinterpret_cast<const QChar*>(units_), static_cast<qsizetype>(size_));
    }

private:
    char16_t units_[Capacity];
    std::size_t size_ = 0;
};

} // namespace scan
