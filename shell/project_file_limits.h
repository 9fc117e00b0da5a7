#pragma once

#include "platform/xml_scan.h"

#include <cstddef>

namespace shell {

// The most that is read of each project file. Each limit is the largest file its editor,
// the scan or a hand at a text editor can legitimately make, with room to spare; a file
// beyond it is refused by name and limit. At its limit a file costs well under 200 MB to
// read (bench_xml_files measures it): the text once, and the document's nodes. In any
// encoding: its text in UTF-8 may take twice the limit (Xml_Limits::text_bytes), measured
// before it is held, and it is held once beside the file's bytes. No value is longer than
// an edit box holds.

// ParGen.xml: at most 25 elements whose texts the field checks keep short (a PROFINET
// station name holds 15 characters): about 1 KB as the editor writes it.
inline constexpr platform::Xml_Limits ParGen_File_Limits{.bytes = 1024 * 1024,
                                                         .nodes = 16 * 1024,
                                                         .attributes_per_element = 16,
                                                         .value_characters =
                                                             platform::field_characters};

// M_Bus.xml at the network's limits (project/network_file.h): 1000 nodes of up to 36
// attributes and 20000 variables of up to 17, 397 002 nodes in all; every number at its
// longest and every free text at 255 characters of two UTF-8 bytes each make 26.2 MB.
inline constexpr platform::Xml_Limits MBus_File_Limits{.bytes = 32 * 1024 * 1024,
                                                       .nodes = 1024 * 1024,
                                                       .attributes_per_element = 64,
                                                       .value_characters =
                                                           platform::field_characters};

// PDO_CANopen.xml, SDO_Client_CANopen.xml and SDO_Server_CANopen.xml at their tables'
// capacities (the server's 2 x 500 rows are the most, 9004 nodes): every cell at 16
// characters and every mnemonic at 255 characters of two UTF-8 bytes make 0.73 MB.
inline constexpr platform::Xml_Limits Access_File_Limits{.bytes = 4 * 1024 * 1024,
                                                         .nodes = 64 * 1024,
                                                         .attributes_per_element = 32,
                                                         .value_characters =
                                                             platform::field_characters};

// The largest block of memory the program keeps in its heap rather than in pages of its
// own (platform::keep_large_blocks_in_heap): the text of the largest file, and room for it
// converted from another encoding.
inline constexpr std::size_t Heap_Block_Bytes = 2 * std::size_t{MBus_File_Limits.bytes};

} // namespace shell
