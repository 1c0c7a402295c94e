// SPDX-License-Identifier: Apache-2.0
// A request line: parsing it and writing it back keeps its length, whatever
// state or five-character number the run puts into it, and a rebuilt line
// parses to the same record. Two lengths of line cannot keep theirs by the
// record's own rules: 20 characters (the command column is cut short, reads
// as "null" and is written as those four characters) and 22 (the last
// character stands where the blank before the parameters does; it is written
// as that blank, which the final trim drops). The request file writes only
// the state and number columns, so neither matters there.
#include "fuzzsupport.h"
#include "requests/trequest.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietDiagnostics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  String line = fuzz::narrowText(fuzz::bytes(data, size));
  TRequest request;
  if (request.assignLine(line) == 0) {
    // Not a request: the record keeps what the constructor gave it.
    FUZZ_CHECK(request.getState() == stateFail && request.getSequenceNumber() == -1);
    return 0;
  }
  String trimmed = line;
  trimmed.trim();
  const bool keepsLength = trimmed.length() != 20 && trimmed.length() != 22;
  String rebuilt = request.toLine();
  FUZZ_CHECK(!keepsLength || rebuilt.length() == trimmed.length());

  static const int numbers[] = {0, 7, -1, 99999, -9999, 12345};
  for (int state = stateNull; state <= stateWait; ++state) {
    for (int number : numbers) {
      TRequest changed;
      FUZZ_CHECK(changed.assignLine(line) == 1);
      changed.setState(state);
      changed.setSequenceNumber(number);
      String text = changed.toLine();
      FUZZ_CHECK(!keepsLength || text.length() == trimmed.length());

      TRequest again;
      FUZZ_CHECK(again.assignLine(text) == 1);
      FUZZ_CHECK(again.getState() == state && again.getSequenceNumber() == number);
      FUZZ_CHECK(again.getAgent() == changed.getAgent() && again.getCommand() == changed.getCommand());
      FUZZ_CHECK(again.getFailureAction() == changed.getFailureAction());
      FUZZ_CHECK(again.getSuccessAction() == changed.getSuccessAction());
      FUZZ_CHECK(again.getParameters() == changed.getParameters());
      FUZZ_CHECK(again.toLine() == text);
    }
  }
  return 0;
}
