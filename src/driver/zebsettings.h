#ifndef DRIVER_ZEBSETTINGS_H
#define DRIVER_ZEBSETTINGS_H

// Finds the installation through KOVPATH, reads section "Options" of
// bin/zeb.ini into RunState and the agents' settings. Ends the process with
// status 3 when KOVPATH is not set and 4 when zeb.ini is missing.
void readSettings();

#endif
