#pragma once

// Network files at the reader's limits, for the benchmarks.

#include "platform/text_codec.h"
#include "project/network_file.h"
#include "support/largest_network.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <algorithm>

namespace bench_files {

constexpr int Network_Type = 5; // every node attribute

// Pads a document that ends with its root's end tag to exactly `size` bytes with a
// comment after the root.
inline QByteArray padded(QByteArray text, qint64 size) {
    const qint64 room = size - text.size() - 7;
    if (room >= 0)
        text += "<!--" + QByteArray(room, 'p') + "-->";
    return text;
}

// Each free text of the network begins with a number of its own, so that no two are alike.
inline void number_texts(project::Node_List& nodes) {
    int number = 0;
    const auto stamp = [&number](QString& text) {
        const QString digits = QString::number(number++).rightJustified(6, u'0');
        text.replace(0, std::min(digits.size(), text.size()), digits.left(text.size()));
    };
    for (project::TNodo& node : nodes) {
        stamp(node.Description);
        for (project::TVariabile& variable : node.Var_List) {
            stamp(variable.Description);
            stamp(variable.VIF_ASCII);
        }
    }
}

// The largest network the reader takes, with the longest free texts that keep it within
// `size` bytes in `encoding`; the texts are all alike, or `distinct`.
inline QByteArray network_at(qint64 size, QChar letter, bool utf16, bool distinct = false) {
    const auto encoded = [&](int length) {
        project::Node_List nodes = test_support::largest_network(QString(length, letter));
        if (distinct)
            number_texts(nodes);
        const QByteArray utf8 = project::network_bytes(nodes, Network_Type);
        if (!utf16)
            return utf8;
        const QString text = platform::from_utf8(utf8);
        return QByteArray("\xFF\xFE", 2) +
               QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    int low = 0;
    int high = 4096;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (encoded(mid).size() <= size)
            low = mid;
        else
            high = mid - 1;
    }
    const QByteArray out = encoded(low);
    return utf16 ? out : padded(out.left(out.lastIndexOf("<!--")), size);
}

} // namespace bench_files
