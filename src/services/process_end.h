// The end of the process, carried up to the program's main routine so that
// files are finished and the window closed before it returns its status.
#pragma once

struct ProcessEnd {
    int status;
};
