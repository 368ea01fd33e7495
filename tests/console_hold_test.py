#!/usr/bin/env python3
"""The console hold at a terminal, driven as a person drives it from dash and from bash (without its line editor,
so the terminal keeps one mode), each step waited for 5 s at most. Usage: console_hold_test.py PROGRAM"""
import itertools, os, pathlib, select, signal, sys, termios, time, unittest  # noqa: E401
PROGRAM = sys.argv[1]
Exactly = type("Exactly", (str,), {})  # output that must come next, exactly
PROMPT, HOLD = "Vvedite konstantu:", "Press Enter to continue . . . "
ASK = [PROMPT, b"1.5e-3\r", Exactly("\r\n1.5e-3\r\nPravil'naya zapis' konstanty!\r\n" + HOLD)]  # Enter, the verdict
CUT = ", so this one may be incomplete; give a longer line through a pipe or a file (constcheck < file)\r\n" + HOLD
SHELLS = [["dash", "-i"], ["bash", "--norc", "--noprofile", "--noediting", "-i"]]

# A command set up first, the command, what a person does, and the status that `$?` shows then. A step is keys (bytes),
# a command at the shell's prompt ("$ ..."), output to wait for (str) or a signal to the job's first process (int). A
# line the hold must take is "false", so that the shell's taking it shows. The terminal's settings must never change.
CASES = [
    ("", "{}", [*ASK, b"\r", Exactly("\r\n")], 0),  # Enter
    ("", "{}", [*ASK, b"ab\x04\x04", Exactly("ab\r\n")], 0),  # Ctrl+D ends the input after text, as for any line
    ("", "{}", [PROMPT, b"1.5e-3\rk\r", HOLD, b"false\r"], 0),  # a line typed ahead does not answer the prompt
    ("", "{}", [*ASK, b"x" * 20000 + b"\r"], 0),  # a paste, past what the terminal keeps of a line
    ("", "make -sf /dev/null --eval 'all: ; {}'", [*ASK, b"\x03", "make: *** [", "] Interrupt\r\n"], 128 + signal.SIGINT),
    ("", "{}", [*ASK, b"\x1a", "Stopped", "$ fg", b"false\r"], 0),  # Ctrl+Z
    # The shell around it stopped alone, twice: typed while the shell sleeps, where only the program reads, a command
    # reaches the shell whole, also once the program was stopped and continued by that; then fg, Enter.
    ("", "sh -c '{}; echo after=$?'", [*ASK, *2 * [signal.SIGTSTP, "Stopped", "$ sleep 0.3", b"echo $((6*7))\r",
                                                   "42\r\n", "$ fg"], b"false\r", "after=0\r\n"], 0),
    # In the background a read fails where SIGTTIN is ignored, and the shell waits, so that only the program reads.
    ("trap '' TTIN TTOU", "{} & wait $!; echo waited=$?", ["cannot read standard input", HOLD, b"\r", "waited=1\r\n"], 0),
    ("", "{} >/dev/null", [b"1.5e-3\r"], 0),  # no hold where nobody reads
    ("", "printf 5 | {}; echo end", [PROMPT, Exactly("\r\nPravil'naya zapis' konstanty!\r\nend\r\n")], 0),
    ("", "{} 1</dev/tty", ["cannot write to standard output: Bad file descriptor\r\n"], 1),  # no prompt, no wait
    ("", "setsid -w {}", [*ASK, b"false\r"], 0),  # a terminal that is not its controlling one
    ("chmod 0 $(tty)", "setpriv --bounding-set=-all {}", [*ASK, b"false\r"], 0),  # a terminal it may not open by name
    # The line as the terminal passes it on: whole, at most 4095 bytes as typed, ended by Ctrl+D.
    ("stty -icanon", "{}", [PROMPT, b"1" * 5000 + b"\n", "Pravil'naya", HOLD, b"\r"], 0),
    ("", "{}", [PROMPT, b"12\x04\x04", Exactly("\r\n12\r\nPravil'naya zapis' konstanty!\r\n" + HOLD), b"\r"], 0),
    ("", "{}", [PROMPT, b"\x04", Exactly("\r\nNepravil'naya zapis' konstanty!\r\n" + HOLD), b"\r"], 0),
    ("", "{}", [PROMPT, b"1" * 4094 + b"\n", HOLD, b"\r"], 0),
    ("", "{}", [PROMPT, b"1" * 4200 + b"x\n", "cut at 4095 bytes", Exactly(CUT), b"\r"], 1),
    ("", "{}", [PROMPT, b"1" * 4094 + b"\x16\r\n", "cut at 4095 bytes", Exactly(CUT), b"\r"], 1),
]


class ConsoleHold(unittest.TestCase):
    def until(self, condition, failure):  # waits 5 s at most, taking in the output meanwhile
        deadline = time.monotonic() + 5
        while not condition():
            self.assertLess(time.monotonic(), deadline, f"{failure}; the output ends {self.output[-300:]!r}")
            if select.select([self.master], [], [], 0.01)[0]:
                self.output += os.read(self.master, 65536)

    def read_until(self, text):  # what came after the last text waited for, up to the end of this one
        self.until(lambda: text in self.output[self.seen:], f"no {text!r}")
        end = self.output.index(text, self.seen) + len(text)
        came, self.seen = self.output[self.seen:end], end
        return came

    def press(self, keys):  # as fast as the terminal takes them
        while keys:
            self.assertTrue(select.select([], [self.master], [], 5)[1], "the terminal takes no more keys")
            keys = keys[os.write(self.master, keys):]

    def type_command(self, command):
        self.read_until(b"$ ")
        self.press(command.encode() + b"\r")

    def family(self, pid):  # the process and those it started, and so on, as far as they are there
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as children:
                return [pid] + [member for child in children.read().split() for member in self.family(int(child))]
        except FileNotFoundError:
            return []

    def run_case(self, shell, setup, command, steps):
        self.master, slave = os.openpty()
        self.child, self.output, self.seen, self.job = os.fork(), b"", 0, None
        if self.child == 0:  # as a terminal starts a shell: with none of the signals that Python ignores ignored
            for number in (signal.SIGPIPE, signal.SIGXFSZ):
                signal.signal(number, signal.SIG_DFL)
            os.login_tty(slave)
            os.execvpe(shell[0], shell, {"PATH": os.environ["PATH"], "PS1": "$ ", "ENV": ""})
        os.close(slave)
        for typed in (setup, command.format(PROGRAM)):
            self.type_command(typed)
        before = termios.tcgetattr(self.master)
        for step in steps + ["$ echo status=$?", "status=$?\r\n"]:  # then the status, after the command's echo
            if isinstance(step, bytes):
                self.press(step)
            elif isinstance(step, int):  # once all the job sleeps: a read begun in the foreground takes a later line
                self.until(lambda: os.tcgetpgrp(self.master) == self.job and {pathlib.Path(f"/proc/{p}/stat")
                           .read_text().split(") ")[1][0] for p in self.family(self.job)} == {"S"}, "not all asleep")
                os.kill(self.job, step)
            elif step.startswith("$ "):
                self.type_command(step[2:])
            else:
                came = self.read_until(step.encode())
                self.job = os.tcgetpgrp(self.master) if came.endswith(HOLD.encode()) else self.job  # it holds
                if isinstance(step, Exactly):
                    self.assertEqual(came, step.encode())
            self.assertEqual(termios.tcgetattr(self.master), before, f"the terminal's settings changed at {step!r:.30}")
        return int(self.read_until(b"\r\n").split(b"=")[1])

    def test_what_a_person_does_at_the_hold(self):
        for shell, (setup, command, steps, status) in itertools.product(SHELLS, CASES):
            with self.subTest(shell=shell[0], setup=setup, command=command, steps=[str(s)[:20] for s in steps]):
                for attempt in range(3):  # make 4.3 answers Ctrl+C so now and then, with sleep in its place too
                    try:
                        self.assertEqual(self.run_case(shell, setup, command, steps), status)
                        break
                    except AssertionError:
                        if attempt == 2 or b"wait: No child processes" not in self.output:
                            raise
                    finally:  # all that the case started: a wrong program may linger
                        for pid in self.family(self.child):
                            os.kill(pid, signal.SIGKILL)
                        os.waitpid(self.child, 0)
                        os.close(self.master)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], failfast=True)  # each failing case costs a wait
