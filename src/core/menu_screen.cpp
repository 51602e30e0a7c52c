#include "core/menu_screen.h"

namespace core {

// 22 rows from (0,0); the box characters are the PC's code page 437.
const char MENU[] =
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB " "\r\n"
    "\xBA   Quillmere                 \xBA " "\r\n"
    "\xBA                  V1.8       \xBA " "\r\n"
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC " "\r\n"
    "" "\r\n"
    "Buffer Size:       Sample Rate:       Start:      " "\r\n"
    "" "\r\n"
    "    p ........ Playback  Memory      1 .. Forward Play" "\r\n"
    "    r ........ Record to Memory      2 .. Reverse Play" "\r\n"
    "    g ........ Record to Disk        3 .. Inc Start" "\r\n"
    "    k ........ Playback a Disk file  4 .. Dec Start" "\r\n"
    "    j ........ Copy Memory to Disk   5 .. Shift Right" "\r\n"
    "    d ........ Copy Disk to Memory   6 .. Shift Left" "\r\n"
    "    c ........ Select channel        7 .. Inc Buffer" "\r\n"
    "    s ........ View Time Domain      8 .. Dec Buffer" "\r\n"
    "    l ........ Continuous Recording  y .. Reset Buffer" "\r\n"
    "    m ........ Continuous Playback   z .. Replay segment" "\r\n"
    "    t ........ Train system          +/-  Change Rate" "\r\n"
    "    a ........ Word recognition" "\r\n"
    "    h ........ Record using AD573" "\r\n"
    "    i ........ 40khz Playback" "\r\n"
    "    q or x.... Return to DOS" "$";

}  // namespace core
