// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_ZEBNOTIFY_H
#define DRIVER_ZEBNOTIFY_H

// Sends the GUI its fixed 240-byte datagram at RunState::guiInetName and
// guiInetPort, or logs ZEB0003 when the address is incomplete.
void notifyGui();

#endif
