// SPDX-License-Identifier: Apache-2.0
#ifndef REQUESTS_ZEBMESSAGES_H
#define REQUESTS_ZEBMESSAGES_H

// Every numbered message of the message log, written through logMessage.
// The texts are the program's interface with its operators and their
// scripts: the manual page lists them and a test holds the two together.
// ZEB0029 is not used.
namespace msg {

// Each text is the number, a blank, the level in brackets and the words; zebstat looks for "ZEB",
// four digits and "[E] " or "[F] " right after a log line's time stamp, so this layout must stay
// as it is.
inline constexpr char ZEB0001[] =
    "ZEB0001 [F] The request file specified by the /REQUEST option on the command line ('%s') is "
    "not readable";
inline constexpr char ZEB0002[] =
    "ZEB0002 [F] The /REQUEST option on the command line is not followed by the name of the "
    "request file";
inline constexpr char ZEB0003[] =
    "ZEB0003 [E] The GUI cannot be notified of a completed request because its address in the "
    "configuration file is incomplete";
// zebstat's metrics label a log line by the seven characters of its number and by its level
// letter, so every number keeps four digits, ZEB0004 and never ZEB4.
inline constexpr char ZEB0004[] =
    "ZEB0004 [F] The program is exiting because it has encountered errors while parsing the "
    "command line parameters";
inline constexpr char ZEB0005[] = "ZEB0005 [I] ***** The program is starting *****";
inline constexpr char ZEB0006[] = "ZEB0006 [F] The ZEB request file could not be generated";
// The %s, %d and %c marks are filled in order from logMessage's arguments, so a caller must pass
// as many values, of the matching kinds, as the text has marks.
inline constexpr char ZEB0007[] =
    "ZEB0007 [F] Cannot find request file for termination procedure in directory '%s'";
inline constexpr char ZEB0008[] =
    "ZEB0008 [F] There are too many valid request files for termination procedure in directory "
    "'%s'";
inline constexpr char ZEB0009[] = "ZEB0009 [F] There are not enough arguments on the command line";
inline constexpr char ZEB0010[] =
    "ZEB0010 [I] Last operation is asynchronous, the program will now exit and start again when "
    "the request completes";
inline constexpr char ZEB0011[] = "ZEB0011 [I] Request file has been successfully executed";
inline constexpr char ZEB0012[] = "ZEB0012 [I] Request file execution failed";
inline constexpr char ZEB0013[] = "ZEB0013 [F] Invalid status after request execution";
// Quoting a path lets zebstat show a file's history: it picks the log lines that hold the file's
// base right after a path separator or a quote.
inline constexpr char ZEB0014[] = "ZEB0014 [I] Renaming request file from '%s' to '%s'";
// A string, then an integer for the port, in that order.
inline constexpr char ZEB0015[] = "ZEB0015 [I] Sending notification packet to GUI at '%s', port %d";
inline constexpr char ZEB0016[] = "ZEB0016 [F] The initialization file '%s' was not found";
inline constexpr char ZEB0017[] = "ZEB0017 [F] Cannot read the KOVPATH environment variable";
inline constexpr char ZEB0018[] = "ZEB0018 [I] The program is about to process the request file '%s'";
// Three values in this order: two strings, then an integer.
inline constexpr char ZEB0019[] =
    "ZEB0019 [I] The program has been called as the agent termination procedure, request server "
    "is %s, originator is %s and sequence number is %d";
inline constexpr char ZEB0020[] = "ZEB0020 [I] The program has been called to process the request file '%s'";
inline constexpr char ZEB0021[] = "ZEB0021 [F] The request file could not be read";
inline constexpr char ZEB0022[] = "ZEB0022 [I] Now processing the request '%s'";
inline constexpr char ZEB0023[] = "ZEB0023 [F] There was an error executing the request command";
inline constexpr char ZEB0024[] =
    "ZEB0024 [I] Request execution terminated, now performing associated action ('next')";
inline constexpr char ZEB0025[] =
    "ZEB0025 [I] Request execution terminated, now performing associated action ('quit')";
// %c takes a single character, as ZEB0027's does.
inline constexpr char ZEB0026[] =
    "ZEB0026 [I] Request execution terminated, now performing associated action ('skip %c')";
inline constexpr char ZEB0027[] = "ZEB0027 [F] The action '%c' associated to the current request is not valid";
inline constexpr char ZEB0028[] =
    "ZEB0028 [I] Execution of synchronous command was successful, the associated 'success' action "
    "will be performed";
// ZEB0029 has no text here and no place in allMessages, so the numbers run from 1 to 52 while
// allMessages holds 51 entries.
inline constexpr char ZEB0030[] =
    "ZEB0030 [I] Command execution was successful but returned a non-success code, the associated "
    "'failure' action will be performed";
inline constexpr char ZEB0031[] = "ZEB0031 [F] Invalid status after command execution";
inline constexpr char ZEB0032[] = "ZEB0032 [I] The submitted request file '%s' was expanded into the file '%s'";
inline constexpr char ZEB0033[] = "ZEB0033 [I] There are no more requests to process (end of request file)";
inline constexpr char ZEB0034[] = "ZEB0034 [I] Executing external program '%s'";
inline constexpr char ZEB0035[] = "ZEB0035 [I] Result of external program execution is %d";
inline constexpr char ZEB0036[] = "ZEB0036 [F] The request file is in use by another run";
// Three strings in order: the old name, the new name, then the text after the colon.
inline constexpr char ZEB0037[] = "ZEB0037 [F] The request file '%s' could not be renamed to '%s': %s";
inline constexpr char ZEB0038[] = "ZEB0038 [E] The request data file '%s' could not be removed: %s";
inline constexpr char ZEB0039[] = "ZEB0039 [E] The external program '%s' could not be started: %s";
inline constexpr char ZEB0040[] = "ZEB0040 [E] The notification packet could not be sent to the GUI: %s";
inline constexpr char ZEB0041[] =
    "ZEB0041 [F] The request file '%s' has not finished: a request of the same name cannot be submitted";
// The termination call's number comes first and the waiting request's second; swapped arguments
// would report the opposite mismatch.
inline constexpr char ZEB0042[] =
    "ZEB0042 [F] The termination call for sequence number %d does not match the waiting request's number %d";
inline constexpr char ZEB0043[] = "ZEB0043 [F] The request file could not be locked: %s";
// zebstat's --log-since and metrics take only [E] and [F] lines, so [W] texts such as this one and
// ZEB0045, and every [I] text, never appear there.
inline constexpr char ZEB0044[] =
    "ZEB0044 [W] The GUI request keyword '%s' has no section in the rule file; the request is kept as a comment";
inline constexpr char ZEB0045[] =
    "ZEB0045 [W] The unfinished request file '%s' of an earlier run was kept as '%s'";

inline constexpr char ZEB0046[] = "ZEB0046 [F] The run was stopped by %s";
// A path, then a count of seconds, in that order.
inline constexpr char ZEB0047[] =
    "ZEB0047 [E] The external program '%s' did not end within %d seconds and was ended";
inline constexpr char ZEB0048[] = "ZEB0048 [F] The request data file '%s' could not be saved: %s";
inline constexpr char ZEB0049[] = "ZEB0049 [F] The request data file '%s' could not be read: %s";
inline constexpr char ZEB0050[] = "ZEB0050 [F] The run ran out of memory: %s";
inline constexpr char ZEB0051[] = "ZEB0051 [F] The request folder '%s' could not be read: %s";
// Last in number order; a new message follows it here and must also be added at the end of
// allMessages, which keeps the same order.
inline constexpr char ZEB0052[] =
    "ZEB0052 [E] The submitted request file '%s' could not be removed: %s; it must not be submitted again";

}  // namespace msg

// The messages above in number order.
inline constexpr const char* const allMessages[] = {
    msg::ZEB0001, msg::ZEB0002, msg::ZEB0003, msg::ZEB0004, msg::ZEB0005, msg::ZEB0006, msg::ZEB0007, msg::ZEB0008,
    msg::ZEB0009, msg::ZEB0010, msg::ZEB0011, msg::ZEB0012, msg::ZEB0013, msg::ZEB0014, msg::ZEB0015, msg::ZEB0016,
    msg::ZEB0017, msg::ZEB0018, msg::ZEB0019, msg::ZEB0020, msg::ZEB0021, msg::ZEB0022, msg::ZEB0023, msg::ZEB0024,
    msg::ZEB0025, msg::ZEB0026, msg::ZEB0027, msg::ZEB0028, msg::ZEB0030, msg::ZEB0031, msg::ZEB0032, msg::ZEB0033,
    msg::ZEB0034, msg::ZEB0035, msg::ZEB0036, msg::ZEB0037, msg::ZEB0038, msg::ZEB0039, msg::ZEB0040, msg::ZEB0041,
    msg::ZEB0042, msg::ZEB0043, msg::ZEB0044, msg::ZEB0045, msg::ZEB0046, msg::ZEB0047, msg::ZEB0048, msg::ZEB0049,
    msg::ZEB0050, msg::ZEB0051, msg::ZEB0052,
};

#endif
