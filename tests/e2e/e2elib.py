"""A private world for one end-to-end test of kelvara.exe.

The caller has already entered a private network namespace (run_e2e.py), so
the program's port 22 is this test's own. The world has its own Wine prefix
(a hard-linked copy of the build's, so its own wineserver, which is where
Wine creates sockets, starts inside the namespace), its own X display, its
own program folder, home directory and LOCALAPPDATA, all under one temporary
folder that is removed at the end.
"""
import errno
import os
import queue
import re
import shutil
import subprocess
import tempfile
import threading
import time
from pathlib import Path

import paramiko

MAIN = "Kelvara"
SETTINGS = "Settings"
IP_WINDOW = "IP Address"

# The lines the main window writes for operations and connections; lines of
# the component's own log and status events are left out of comparisons.
OPERATION_LINE = re.compile(
    r"^(\[-?\d+\] The client has been (connected|disconnected.*)"
    r"|.+ (has created a directory: |has deleted a directory: |has deleted the file: "
    r"|is uploading |is downloading |the transfer is complete ).*)$")


def wine_path(path):
    return "Z:" + str(path).replace("/", "\\")


def link_or_copy(origin, copy):
    """A hard link, or a copy where the two lie on different file systems."""
    try:
        os.link(origin, copy)
    except OSError as error:
        if error.errno != errno.EXDEV:
            raise
        shutil.copy2(origin, copy)


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def world_programs(prefix):
    """The running processes of one Wine prefix, with what each waits in."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if f"WINEPREFIX={prefix}".encode() not in environ.read().split(b"\0"):
                    continue
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode(errors="replace").strip()
            with open(f"/proc/{pid}/wchan") as wchan:
                found.append(f"{pid} {command} [{wchan.read()}]")
        except OSError:
            pass
    return "; ".join(found) or "none"


# All Wine prints when it cannot load a program at all: its start.exe takes
# the program's place, fails too and says only this.
WINE_COULD_NOT_LOAD = ("Application could not be started, or no application associated with the specified file.",
                       "ShellExecuteEx failed: ")


def nothing_of_its_own(output):
    """True when a program's output is empty or only Wine's complaint that it
    could not load it."""
    return all(not line.strip() or line.startswith(WINE_COULD_NOT_LOAD) for line in output.splitlines())


class Driver:
    """The window driver (kvdriver.exe): one command line in, one answer out."""

    def __init__(self, exe, env):
        self.env = env
        first = self._start(exe)
        if first is None:
            print(f"window driver: Wine ended {exe.name} with status {self.proc.returncode} before any of its code "
                  "ran; started it once more", flush=True)
            first = self._start(exe)
        check(first == "ready", f"the window driver did not start (first line {first!r}, status {self.proc.poll()}); "
                                f"the world's programs: {world_programs(env['WINEPREFIX'])}")

    def _start(self, exe):
        """Starts the driver and returns its first line, "ready" from its own
        code; None when it ended before that or Wine could not load it (Wine
        lost it before any of its code ran), "" when neither happened within
        60 s."""
        self.proc = subprocess.Popen(["wine", str(exe)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=self.env, encoding="utf-8", bufsize=1)
        self.answers = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        end = time.time() + 60
        while time.time() < end:
            try:
                first = self.answers.get(timeout=0.1)
                if first.startswith(WINE_COULD_NOT_LOAD):
                    self.proc.wait(30)
                    return None
                return first
            except queue.Empty:
                if self.proc.poll() is not None and self.answers.empty():
                    return None
        return ""

    def _read(self):
        for line in self.proc.stdout:
            self.answers.put(line.rstrip("\n"))

    def __call__(self, *fields, timeout=60):
        self.proc.stdin.write("\t".join(str(f) for f in fields) + "\n")
        self.proc.stdin.flush()
        try:
            answer = self.answers.get(timeout=timeout)
        except queue.Empty:
            ended = self.proc.poll()
            raise Failure(f"the window driver did not answer {fields} in {timeout} s"
                          f"{'' if ended is None else f' (it ended with status {ended})'}; the world's programs: "
                          f"{world_programs(self.env['WINEPREFIX'])}")
        if "started it once more" in answer:
            print(f"{fields[0]} {fields[1]}: {answer}", flush=True)
        return answer

    def ok(self, *fields, timeout=60):
        answer = self(*fields, timeout=timeout)
        if not answer.startswith("ok") and fields[0] not in ("windows", "list"):
            answer += "; on the screen: " + self.screen()
        check(answer.startswith("ok"), f"{fields}: {answer}")
        return answer[3:]

    def screen(self):
        """Every visible top-level window, with what its controls say."""
        shown = []
        for entry in self("windows", timeout=30)[3:].split(";"):
            fields = entry.split("|")
            if len(fields) == 5 and fields[2] == "1":
                controls = [c.split("|")[1] for c in self("list", fields[1], timeout=30)[3:].split(";") if "|" in c]
                shown.append(f"{fields[0]} '{fields[1]}' enabled={fields[3]} pid={fields[4]} {controls}")
        return "; ".join(shown)

    def close(self):
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.flush()
            self.proc.wait(timeout=10)
        except Exception:
            self.proc.kill()


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "r": "\r", "t": "\t", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def worlds_folder():
    """Where worlds are made: the project's cache, not /tmp. Everyone may change
    /tmp (Wine ignores its sticky bit), and a removal, which under Wine always
    runs with administrator rights, rightly refuses a folder anywhere below it."""
    cache = os.environ.get("KELVARA_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache"), "kelvara")
    folder = Path(cache) / "e2e"
    folder.mkdir(parents=True, exist_ok=True)
    return folder


class World:
    def __init__(self, build, name):
        self.build = Path(build)
        self.name = name
        self.tmp = Path(tempfile.mkdtemp(prefix=f"kelvara-e2e-{name}-", dir=worlds_folder()))
        self.app = self.tmp / "app"
        self.home = self.tmp / "home"
        self.appdata = self.tmp / "appdata"
        self.unix_home = self.tmp / "unixhome"
        for folder in (self.app, self.home, self.appdata / "Kelvara", self.unix_home):
            folder.mkdir(parents=True)
        self.xvfb = None
        self.driver = None
        self.mark = 0
        self.shots = []
        try:
            self._start_display()
            self._copy_prefix()
            self.env = dict(os.environ, WINEPREFIX=str(self.tmp / "prefix"), WINEDEBUG="-all", WINEARCH="win64",
                            WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d", DISPLAY=self.display,
                            HOME=str(self.unix_home))
            shutil.copy(self.build / "kelvara.exe", self.app / "kelvara.exe")
            self.driver = Driver(self.build / "kvdriver.exe", self.env)
        except BaseException:
            self.close()
            raise

    # ---- set-up ------------------------------------------------------------
    def _start_display(self):
        read_fd, write_fd = os.pipe()
        log = self.tmp / "xvfb.log"
        with open(log, "wb") as output:
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                                          "-nolisten", "tcp"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                                         stderr=output)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            said = log.read_text(errors="replace").strip().splitlines()[-4:]
            raise Failure(f"Xvfb did not start (exit code {self.xvfb.wait(timeout=10)}): {' / '.join(said)}")
        self.display = ":" + number

    def _copy_prefix(self):
        source = self.build / "wine" / "prefix"
        check((source / "system.reg").exists(), f"no Wine prefix in {source}")
        # Hard links, but the registry is copied: Wine writes a registry file
        # that has other links in place, which would carry this world's
        # registry changes into the build's prefix. Files that vanish while
        # we walk (the build's wineserver saving its registry) are skipped.
        target = self.tmp / "prefix"
        for folder, dirs, files in os.walk(source):
            relative = Path(folder).relative_to(source)
            (target / relative).mkdir(exist_ok=True)
            for name in dirs + files:
                origin, copy = Path(folder) / name, target / relative / name
                try:
                    if origin.is_symlink():
                        os.symlink(os.readlink(origin), copy)
                        if name in dirs:
                            dirs.remove(name)
                    elif name in files and name.endswith(".reg"):
                        shutil.copy2(origin, copy)
                    elif name in files:
                        link_or_copy(origin, copy)
                except FileNotFoundError:
                    pass
        check((target / "system.reg").exists() and (target / "user.reg").exists(), "the prefix copy has no registry")

    def write_ini(self, **flags):
        keys = {"autostart": "Automatically activate server at startup", "create": "Allow create directory",
                "delete": "Allow delete", "rename": "Allow rename", "download": "Allow download",
                "upload": "Allow upload"}
        lines = ["[config]", f"Home directory={wine_path(self.home)}"]
        lines += [f"{keys[k]}={1 if v else 0}" for k, v in flags.items()]
        (self.appdata / "Kelvara" / "kelvara.ini").write_text("\r\n".join(lines) + "\r\n", encoding="ascii")

    def write_install_info(self, regkeyhome="meonly;Software\\Kelvara"):
        lines = ["SOFTWARENAME=Kelvara", "SOFTWAREVERSION=1.0", "INSTALLFORALLUSERS=False",
                 f"INSTALLDIRECTORY={wine_path(self.app)}", f"REGKEYHOME={regkeyhome}"]
        self.write_scrambled(self.app / "kelvara.dat", lines)

    def draw_frames(self):
        """Xvfb has no window manager: let Wine draw title bars and frames itself."""
        self.reg_add("HKCU\\Software\\Wine\\X11 Driver", "Decorated", "N")

    def reg_add(self, key, name, data, kind="REG_SZ"):
        """Sets a registry value by reg.exe; a failure says what reg.exe said."""
        code, output = self.run_wine("reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f")
        check(code == 0, f"reg add {key} /v {name} ended with {code}: {output!r}")

    def run_wine(self, *command, timeout=120):
        """Runs a program in this world's session: its exit code and output.
        The output goes through a file, not a pipe: Wine's helper processes,
        started from here, would hold a pipe open long after the program ends.
        Every program run here prints whenever it runs (reg, ipconfig, cmd's
        echo, makedat), so one that failed and printed nothing (or only Wine's
        complaint that it could not load it) never ran: Wine lost it as it
        started. Only that one is started once more."""
        code, output = self._run_wine_once(command, timeout)
        if code != 0 and nothing_of_its_own(output):
            print(f"Wine ended {command[0]} with status {code} before any of its code ran; started it once more",
                  flush=True)
            code, output = self._run_wine_once(command, timeout)
        return code, output

    def _run_wine_once(self, command, timeout):
        with tempfile.TemporaryFile() as output:
            code = subprocess.run(["wine", *command], env=self.env, stdout=output, stderr=output,
                                  timeout=timeout).returncode
            output.seek(0)
            return code, output.read().decode("utf-8", "replace")

    def wait_for_network_driver(self):
        """Wine starts its network driver a moment after a session's first
        program; asked before then, the adapters "cannot be read (error 2)".
        A session whose service manager has started none of Wine's driver
        hosts in a minute stalled as it booted (seen on a busy machine:
        services.exe waiting, nothing else of Wine's running). Nothing of the
        test has run yet: that session is started once more, saying so."""
        for again in (False, True):
            end = time.time() + 60
            while "127.0.0.1" not in (listed := self.run_wine("ipconfig", timeout=60))[1]:
                if time.time() >= end:
                    break
                time.sleep(0.5)
            else:
                return
            programs = world_programs(self.env["WINEPREFIX"])
            check(not again and "winedevice.exe" not in programs,
                  f"Wine's network driver did not start in this session; ipconfig ended with {listed[0]}: "
                  f"{listed[1]!r}; the world's programs: {programs}")
            print(f"Wine's services started no driver host in this world's session in 60 s ({programs}); "
                  "started the session once more", flush=True)
            self.restart_wine(lambda: None)

    # ---- the program -------------------------------------------------------
    def spawn(self):
        self.driver.ok("spawn", wine_path(self.app / "kelvara.exe"), wine_path(self.app),
                       f"LOCALAPPDATA={wine_path(self.appdata)}")

    def start_program(self, **flags):
        self.write_ini(**flags)
        self.write_install_info()
        self.spawn()
        self.driver.ok("wait", MAIN, 60000, timeout=90)

    def exit_code(self, ms=20000):
        answer = self.driver("exitcode", ms, timeout=ms / 1000 + 30)
        check(answer.startswith("ok "), f"the program did not end: {answer}")
        return int(answer[3:])

    def log(self):
        text = unescape(self.driver.ok("gettext", MAIN, "Edit", 0))
        lines = text.split("\r\n")
        return lines[:-1] if lines and lines[-1] == "" else lines

    def start_server(self):
        self.driver.ok("click", MAIN, "&Start")
        self.wait_log(lambda lines: "Server started in sftp port 22" in lines, "the server did not start")

    def menu(self, menu_key, item_key):
        """Alt+menu_key opens a menu of the menu bar; item_key picks an item in it."""
        self.driver.ok("keys", MAIN, "alt+" + menu_key)
        check(self.driver("menu", 1, 10000, timeout=30) == "ok", f"Alt+{menu_key} opened no menu")
        self.driver.ok("keys", MAIN, item_key)
        check(self.driver("menu", 0, 10000, timeout=30) == "ok", f"{item_key} left the menu open")

    def wait_log(self, predicate, message, timeout=30):
        end = time.time() + timeout
        while True:
            lines = self.log()
            if predicate(lines):
                return lines
            if time.time() > end:
                raise Failure(f"{message}; log:\n" + "\n".join(lines))
            time.sleep(0.2)

    def operation_lines(self):
        return [line for line in self.log() if OPERATION_LINE.match(line)]

    def new_operation_lines(self):
        """Operation lines since the last call."""
        lines = self.operation_lines()
        fresh = lines[self.mark:]
        self.mark = len(lines)
        return fresh

    def expect_lines(self, expected, timeout=15):
        """The operation lines since the last call are exactly these (given time to arrive)."""
        end = time.time() + timeout
        while True:
            fresh = self.operation_lines()[self.mark:]
            if len(fresh) >= len(expected) or time.time() > end:
                break
            time.sleep(0.2)
        time.sleep(0.3)  # nothing more may follow
        fresh = self.new_operation_lines()
        check(fresh == expected, f"log lines {fresh}, expected {expected}")

    def expect_no_lines(self):
        time.sleep(0.5)
        fresh = self.new_operation_lines()
        check(fresh == [], f"a refused operation logged {fresh}")

    def set_flag(self, text, on):
        """Ticks or clears one box in the settings window and saves."""
        self.driver.ok("click", MAIN, "Settin&gs")
        self.driver.ok("wait", SETTINGS, 15000)
        self.driver.ok("check", SETTINGS, text, 1 if on else 0)
        self.driver.ok("click", SETTINGS, "&Save")
        self.driver.ok("gone", SETTINGS, 15000)

    def screenshot(self, title, name):
        left, top, right, bottom = (int(v) for v in self.driver.ok("rect", title).split())
        folder = self.build / "e2e-screenshots"
        folder.mkdir(exist_ok=True)
        target = folder / f"{name}.png"
        subprocess.run(["/usr/bin/import", "-display", self.display, "-window", "root", "-crop",
                        f"{right - left}x{bottom - top}+{left}+{top}", "+repage", str(target)], check=True,
                       timeout=60)
        return target

    # ---- the uninstaller ---------------------------------------------------
    def write_scrambled(self, path, lines):
        code, output = self.run_wine(str(self.build / "tools" / "makedat" / "makedat.exe"), wine_path(path), *lines)
        check(code == 0, f"makedat ended with {code}: {output.strip()}")

    def lay_out_install(self, all_users, shortcuts=True):
        """Writes an installation as the installer leaves it: the carried files,
        the ini, shortcuts, the install information and the install log.
        Current user: the installation folder is the per-user settings folder,
        as the installer's folder page proposes; all users: the prefix's
        Program Files, which no other user may change. Returns the folder."""
        settings = self.appdata / "Kelvara"
        folder = self.tmp / "prefix" / "drive_c" / "Program Files" / "Kelvara" if all_users else settings
        folder.mkdir(parents=True, exist_ok=True)
        shutil.copy(self.build / "kelvara.exe", folder / "kelvara.exe")
        shutil.copy(self.build / "uninstall.exe", folder / "uninstall.exe")
        (folder / "kelvara.chm").write_bytes(b"ITSF")
        (folder / "default.cer").write_bytes(b"certificate")  # written by the server at its first start
        (settings / "kelvara.ini").write_bytes(b"[config]\r\n")
        scope = "allusers" if all_users else "meonly"
        directory = self.windows_path(folder)
        lines = ["SOFTWARENAME=Kelvara", "SOFTWAREVERSION=1.0", f"INSTALLFORALLUSERS={all_users}",
                 f"INSTALLDIRECTORY={directory}"]
        self.write_scrambled(folder / "kelvara.dat", lines + [f"REGKEYHOME={scope};Software\\Kelvara"])
        lines += [f"RESOURCE={directory}\\kelvara.exe", f"RESOURCEINI={wine_path(settings / 'kelvara.ini')}",
                  f"RESOURCE={directory}\\kelvara.chm", f"RESOURCE={directory}\\uninstall.exe"]
        self.shortcuts = []
        if shortcuts:
            shell = self.tmp / "shell"
            folders = [shell / "user" / "Desktop", shell / "user" / "Programs", shell / "public" / "Desktop",
                       shell / "all" / "Programs"]
            self.use_shell_folders(*folders)
            desktop, programs = folders[2:] if all_users else folders[:2]
            self.shortcuts = [desktop / "Kelvara.lnk", programs / "Kelvara.lnk", programs / "Uninstall Kelvara.lnk"]
            for shortcut in self.shortcuts:
                shortcut.write_bytes(b"L\0\0\0")
                lines.append(f"LNKFILE={wine_path(shortcut)}")
        lines += ["FILE=kelvara.dat", f"REGKEYHOME={scope};Software\\Kelvara", f"DIRECTORY={directory}"]
        self.write_scrambled(folder / "uninstall.dat", lines)
        return folder

    def use_shell_folders(self, user_desktop, user_programs, common_desktop, common_programs):
        """Makes these folders the person's desktop and Start-menu programs
        folders, of the user and of all users, as the shell reports them (a
        redirected profile): the only places the uninstaller removes shortcuts."""
        key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders"
        for hive, name, folder in (("HKCU", "Desktop", user_desktop), ("HKCU", "Programs", user_programs),
                                   ("HKLM", "Common Desktop", common_desktop),
                                   ("HKLM", "Common Programs", common_programs)):
            folder.mkdir(parents=True, exist_ok=True)
            self.reg_add(f"{hive}\\{key}", name, self.windows_path(folder), "REG_EXPAND_SZ")

    def windows_path(self, path):
        """The path as a Windows program names it: C:\\ inside the prefix's
        drive (the final path Wine reports for a folder there), \\\\server\\share
        inside the prefix's unc folder (Wine's shares), Z:\\ elsewhere."""
        prefix = self.tmp / "prefix"
        for root, named in ((prefix / "drive_c", "C:\\"), (prefix / "dosdevices" / "unc", "\\\\")):
            try:
                return named + str(Path(path).relative_to(root)).replace("/", "\\")
            except ValueError:
                pass
        return wine_path(path)

    def unix_path(self, windows_path):
        """A C:\\, Z:\\ or \\\\server\\share path of this world's prefix as a path here."""
        if windows_path.startswith("\\\\"):
            return self.tmp / "prefix" / "dosdevices" / "unc" / windows_path[2:].replace("\\", "/")
        drive, rest = windows_path[0].upper(), windows_path[3:].replace("\\", "/")
        return Path("/" + rest) if drive == "Z" else self.tmp / "prefix" / "drive_c" / rest

    def uninstall(self, folder, screenshots=False, local_app_data=None):
        """Runs uninstall.exe from the folder as a person does: Uninstall, Yes,
        the elevated restart removes, Exit. Returns the removal window's lines
        once the batch has deleted itself."""
        title = "Kelvara uninstaller"
        self.driver.ok("spawn", self.windows_path(folder / "uninstall.exe"), self.windows_path(folder),
                       f"LOCALAPPDATA={wine_path(local_app_data or self.appdata)}")
        self.driver.ok("wait", title, 60000, timeout=90)
        if screenshots:
            self.shots.append(self.screenshot(title, "uninstall-confirmation"))
        self.driver.ok("click", title, "&Uninstall")
        self.driver.ok("wait", "tarnwick uninstall", 15000)
        self.driver.ok("click", "tarnwick uninstall", "&Yes")
        check(self.exit_code() == 0, "exit code of the confirming instance")
        self.driver.ok("wait", title, 60000, timeout=90)  # the instance started with //admprivileges
        self.driver.ok("attach", title)
        end = time.time() + 60
        while True:
            lines = unescape(self.driver.ok("gettext", title, "Edit", 0)).split("\r\n")
            lines = lines[:-1] if lines and lines[-1] == "" else lines
            if lines and lines[-1] == "The uninstallation process has ended":
                break
            check(time.time() < end, f"the removal did not end: {lines}")
            time.sleep(0.2)
        if screenshots:
            self.shots.append(self.screenshot(title, "uninstall-removal"))
        # The elevated batch lies in a new folder of its own under the
        # system's Temp folder, never beside the uninstaller. Wine's command
        # processor keeps it open until it ends, so there its folder is left
        # empty (Windows removes it).
        temp = self.tmp / "prefix" / "drive_c" / "windows" / "temp"
        before = set(temp.glob("selfbat-*"))
        self.driver.ok("click", title, "E&xit")
        check(self.exit_code() == 0, "exit code after Exit")
        check(not (folder / "selfbat.bat").exists(), "a batch beside the uninstaller")
        batches = [batch for batch in temp.glob("selfbat-*") if batch not in before]
        check(len(batches) == 1, f"batch folders under the system's Temp folder: {batches}")
        def left():
            return list(batches[0].iterdir()) if batches[0].exists() else []
        end = time.time() + 60
        while (left() or (folder / "uninstall.exe").exists()) and time.time() < end:
            time.sleep(0.2)
        check(not left(), f"the batch is still there: {left()}")
        return lines

    # ---- clients -----------------------------------------------------------
    def paramiko(self, user="alice"):
        transport = paramiko.Transport(("127.0.0.1", 22))
        transport.start_client(timeout=30)
        transport.auth_password(user, "any password")
        client = paramiko.SFTPClient.from_transport(transport)
        client.transport_ = transport
        return client

    def openssh(self, commands, user="bob"):
        """Runs sftp -b with the commands; returns (exit code, output)."""
        key = self.tmp / "id_ed25519"
        if not key.exists():
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", str(key)], check=True)
        batch = self.tmp / "batch"
        batch.write_text("\n".join(commands) + "\n")
        result = subprocess.run(
            ["sftp", "-b", str(batch), "-F", "/dev/null", "-i", str(key), "-o", "IdentitiesOnly=yes",
             "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
             "-o", "PasswordAuthentication=no", "-P", "22", f"{user}@127.0.0.1"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120, cwd=self.tmp,
            env=dict(os.environ, HOME=str(self.unix_home)))
        return result.returncode, result.stdout

    def restart_wine(self, between):
        """Ends every Wine process of this world with its wineserver, runs
        between(), then starts the window driver again. The wineserver opens
        the files of every Wine process: started after a mount, it works
        inside that mount."""
        self.driver.close()
        self._stop_wineserver()
        between()
        self.driver = Driver(self.build / "kvdriver.exe", self.env)

    # ---- tear-down ---------------------------------------------------------
    def _stop_wineserver(self):
        for option in ("-k", "-w"):
            subprocess.run(["wineserver", option], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)

    def close(self):
        if self.driver:
            self.driver.close()
        if hasattr(self, "env"):  # only this world's own wineserver
            self._stop_wineserver()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=10)
        shutil.rmtree(self.tmp, ignore_errors=True)
