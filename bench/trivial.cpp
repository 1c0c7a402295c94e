// SPDX-License-Identifier: Apache-2.0
// The program every benchmark run starts a thousand times: it does nothing.
int main() { return 0; }
