// The terminal on POSIX systems. With no "pause" command here, the program waits for Enter itself,
// in the terminal's own line mode: it changes no setting and catches no signal, so echo, the
// signal keys and job control stay the terminal's, and nothing is left to put back on any way out.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "console.h"

// Linux's terminal holds 4096 bytes of a line being typed, one kept for the newline, and drops the rest.
#ifdef __linux__
static constexpr std::int32_t canonicalLineLimit = 4095;
#else
static constexpr std::int32_t canonicalLineLimit = MAX_CANON;
#endif

std::optional<std::int32_t> typedLineLimit() {
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0 || (settings.c_lflag & ICANON) == 0) {
        return std::nullopt;  // no terminal, or one that passes on each key as it comes
    }
    return canonicalLineLimit;
}

// No text mode here: a line arrives as it was written.
bool inputKeepsCarriageReturns() { return true; }

static bool writeAll(const char* text, std::size_t count) {
    ssize_t written = 0;
    while (count > 0 && (written = write(STDOUT_FILENO, text, count)) > 0) {
        text += written;
        count -= static_cast<std::size_t>(written);
    }
    return count == 0;
}

// Whether a person is there: standard input and output are both a terminal.
static bool atTerminal() { return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0; }

void endTypedLine() {
    if (atTerminal()) {
        writeAll("\n", 1);
    }
}

// The terminal at standard input opened once more, for reads that never wait: the descriptor the
// program was given is shared with the shell, flags and all. Where it is the controlling terminal,
// as /dev/tty, which opens for everyone (the terminal itself may be another user's, after su).
static int openTerminalAgain() {
    char name[PATH_MAX] = "/dev/tty";
    if (tcgetpgrp(STDIN_FILENO) == -1 && ttyname_r(STDIN_FILENO, name, sizeof name) != 0) {
        return -1;
    }
    return open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY);  // NOLINT(cppcoreguidelines-pro-type-vararg): no mode
}

// Input is what wakes the wait, and it reads only what is there. In the background the terminal
// stops a read (SIGTTIN) before it takes a byte; continued, the read returns at once instead of
// waiting inside read(), where a later stop of the shell around the program would let it take the
// shell's keys. Typed lines are dropped up to one ended by Enter, or the end of input (0 is
// returned then); a read that fails (the terminal gone, an orphaned group) ends the wait too.
static ssize_t waitForLine(int terminal) {
    char typed[4096];
    pollfd input{terminal, POLLIN, 0};
    ssize_t count = 0;
    do {
        static_cast<void>(poll(&input, 1, -1));  // what the read finds tells what woke it
        count = read(terminal, typed, sizeof typed);
    } while (count < 0 ? errno == EAGAIN
                       : count > 0 && std::memchr(typed, '\n', static_cast<std::size_t>(count)) == nullptr);
    return count;
}

// Without a terminal at both ends (a pipe, a file) nobody reads, and where the prompt cannot be
// written nobody knows to press Enter. Keys typed before the prompt do not answer it.
void holdConsole() {
    static const char prompt[] = "Press Enter to continue . . . ";
    const int terminal = atTerminal() ? openTerminalAgain() : -1;
    if (terminal < 0) {
        return;
    }
    if (tcflush(terminal, TCIFLUSH) == 0 && writeAll(prompt, sizeof prompt - 1) && waitForLine(terminal) == 0) {
        endTypedLine();  // the input ended where the prompt left the cursor
    }
    close(terminal);
}
