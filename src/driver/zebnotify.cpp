// SPDX-License-Identifier: Apache-2.0
#include "driver/zebnotify.h"

#include "driver/zebrunstate.h"
#include "rado/jarray.h"
#include "rado/jdatagrampacket.h"
#include "rado/jdatagramsocket.h"
#include "rado/jexception.h"
#include "rado/jinetaddress.h"
#include "rado/trace.h"
#include "requests/zebmessages.h"

namespace {

const int payloadBytes = 240;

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
  ByteArray payload(payloadBytes);
  for (int i = 0; i < payloadBytes; ++i) *payload.at(i) = static_cast<uint8_t>('A' + i % 26);

  // The request file has its final name already: a GUI that cannot be told
  // changes nothing of the run's outcome, but the operator learns why.
  InetAddress address;
  platform::Result sent = InetAddress::lookUp(RunState::guiInetName.toMultiByte(), &address);
  if (sent) {
    DatagramPacket packet(payload, payloadBytes, address, RunState::guiInetPort);
    DatagramSocket socket;
    sent = socket.send(packet);
  }
  if (!sent) {
    trace.setLevel(Trace::levelError) << "cannot notify the GUI: " << sent.text().c_str() << "\n";
    logMessage(msg::ZEB0040, sent.text().c_str());
  }
}
