// SPDX-License-Identifier: Apache-2.0
#include "driver/zebnotify.h"

#include "driver/zebrunstate.h"
#include "rado/jarray.h"
#include "rado/jdatagrampacket.h"
#include "rado/jdatagramsocket.h"
#include "rado/jexception.h"
#include "rado/jinetaddress.h"
#include "rado/trace.h"
#include "rado/zebmessages.h"

namespace {

const int kPayloadSize = 240;

}  // namespace

void notifyGui() {
  Trace trace("::notifyGui");
  trace << "inet address: " << RunState::guiInetName << ", port: " << RunState::guiInetPort << "\n";
  if (RunState::guiInetName.length() == 0 || RunState::guiInetPort == 0) {
    trace.setLevel(Trace::levelWarning) << "notification address is incomplete, skipping notification\n";
    logMessage(msg::ZEB0003);
    return;
  }
  logMessage(msg::ZEB0015, RunState::guiInetName.toMultiByte(), RunState::guiInetPort);

  // The payload carries no information: the letters A to Z over and over.
  ByteArray payload(kPayloadSize);
  for (int i = 0; i < kPayloadSize; ++i) *payload.at(i) = static_cast<uint8_t>('A' + i % 26);

  try {
    InetAddress address = InetAddress::getByName(RunState::guiInetName.toMultiByte());
    DatagramPacket packet(payload, kPayloadSize, address, RunState::guiInetPort);
    DatagramSocket socket;
    socket.send(packet);
  } catch (const Exception& e) {
    // The request file is already renamed; an unknown GUI host must not
    // abort the run after its work is done.
    trace.setLevel(Trace::levelError) << "cannot notify the GUI: " << e.getMessage() << "\n";
  }
}
