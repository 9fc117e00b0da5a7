// Writes seed corpora for the fuzz targets from the hex fixtures of the scan tests:
//   make_fuzz_seeds <fixture folder> <output folder>
// wired_* become wired frames and, from byte 19 to the checksum, record blocks;
// records_* become record blocks; wmbus_* become datagrams for both radio modules.
#include "platform/hex.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A fixture's text: pairs of hex digits, blanks and line ends between them, "#" starting
// a comment that runs to the end of the line.
Bytes read_hex(const fs::path& path) {
    std::ifstream in(path);
    std::string digits;
    std::string line;
    while (std::getline(in, line)) {
        for (const char c : line.substr(0, line.find('#')))
            if (!std::isspace(static_cast<unsigned char>(c)))
                digits += c;
    }
    const QByteArray bytes = platform::hex_to_bytes(QByteArrayView(digits.data(), digits.size()));
    return Bytes(bytes.begin(), bytes.end());
}

void write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Datagrams for the converter link: wired frames as they are, telegrams in the form of
// each radio module (Telit: L + 3 bytes; Radiocrafts: L + 1, L counting the signal byte).
int write_link_seeds(const fs::path& out, const std::string& stem, const Bytes& bytes) {
    if (stem.rfind("wired_", 0) == 0) {
        write(out / "link_receive", stem, bytes);
        return 1;
    }
    if (stem.rfind("wmbus_", 0) != 0 || bytes.empty())
        return 0;
    Bytes telit = bytes;
    telit.insert(telit.end(), {0x00, 0x80});
    write(out / "link_receive", stem + "_telit", telit);
    Bytes radiocrafts = bytes;
    ++radiocrafts[0];
    radiocrafts.push_back(0x80);
    write(out / "link_receive", stem + "_radiocrafts", radiocrafts);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_fuzz_seeds <fixture folder> <output folder>\n";
        return 2;
    }
    const fs::path out = argv[2];
    int written = 0;
    for (const auto& entry : fs::directory_iterator(argv[1])) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".hex")
            continue;
        Bytes bytes;
        try {
            bytes = read_hex(entry.path());
        } catch (const platform::Hex_Error& e) {
            std::cerr << entry.path().string() << ": " << e.what() << "\n";
            return 1;
        }
        written += write_link_seeds(out, stem, bytes);
        if (stem.rfind("wired_", 0) == 0) {
            write(out / "wired_frame", stem, bytes);
            if (bytes.size() > 21) {
                Bytes block{0};
                block.insert(block.end(), bytes.begin() + 19, bytes.end() - 2);
                write(out / "record_block", stem, block);
            }
            written += 2;
        } else if (stem.rfind("records_", 0) == 0) {
            for (std::uint8_t type : {0, 1}) {
                Bytes block{type};
                block.insert(block.end(), bytes.begin(), bytes.end());
                write(out / "record_block", stem + "_" + std::to_string(type), block);
                ++written;
            }
        } else if (stem.rfind("wmbus_", 0) == 0) {
            const std::uint8_t key = stem.find("mode7") != std::string::npos ? 2 : 0;
            for (std::uint8_t module : {0, 1}) {
                Bytes datagram{static_cast<std::uint8_t>(key | module)};
                datagram.insert(datagram.end(), bytes.begin(), bytes.end());
                if (module == 0)
                    datagram.push_back(0x5A);
                datagram.push_back(0x80);
                write(out / "wireless_datagram", stem + "_" + std::to_string(module), datagram);
                ++written;
            }
        }
    }
    std::cout << written << " seeds written\n";
    return written > 0 ? 0 : 1;
}
