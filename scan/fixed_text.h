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
    QStringView view() const { return QStringView(units_, static_cast<qsizetype>(size_)); }
    QString text() const { return view().toString(); }

private:
    char16_t units_[Capacity];
    std::size_t size_ = 0;
};

// Texts that share one allocation. Each text is a QString over its own part of the
// block, followed by a terminating zero, and the block lives while any of them does;
// a text changed later gets its own copy, as any shared QString does. A text that no
// longer fits, or any text when there is no block, gets an allocation of its own.
class Shared_Texts {
public:
    Shared_Texts() = default;
    // A block of capacity UTF-16 units, terminating zeros included.
    explicit Shared_Texts(std::size_t capacity)
        : block_(QTypedArrayData<char16_t>::allocate(static_cast<qsizetype>(capacity))),
          capacity_(block_.ptr != nullptr ? capacity : 0) {}
    Shared_Texts(const Shared_Texts&) = delete;
    Shared_Texts& operator=(const Shared_Texts&) = delete;

    QString text(QStringView text) {
        const auto size = static_cast<std::size_t>(text.size());
        if (size >= capacity_ - used_)
            return text.toString();
        char16_t* const start = block_.ptr + used_;
        std::copy_n(text.utf16(), size, start);
        start[size] = u'\0';
        used_ += size + 1;
        QString::DataPointer part(block_); // one more reference to the block
        part.ptr = start;
        part.size = static_cast<qsizetype>(size);
        return QString(std::move(part));
    }

private:
    QString::DataPointer block_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

} // namespace scan
