"""End-to-end cases of the installer's install run (page 7 with the real
carried files, installrun.exe) and of the server program it installs."""
import io
import subprocess
import time

import paramiko

from e2elib import MAIN, Failure, check, unescape, wine_path

PAGE = "Setup Kelvara 1.0"
SUCCESS = "This process has been successfully completed"
FAILURE = "This process ends with errors"


def read_record(path):
    """The lines of a scrambled record file (BOM, CR LF, XOR 0xA7)."""
    plain = bytes(b ^ 0xA7 for b in path.read_bytes())
    check(plain.startswith(b"\xef\xbb\xbf"), f"{path} has no byte-order mark")
    text = plain[3:].decode("utf-8")
    check(text.endswith("\r\n"), f"{path} does not end with CR LF")
    return text[:-2].split("\r\n")


class Install:
    """Folders of one install: ProgramFiles, the profile folders, LOCALAPPDATA.
    For all users the prefix's Program Files, which no other user may change."""

    def __init__(self, world, all_users=False):
        self.world = world
        root = world.tmp / "setup"
        self.pf = world.tmp / "prefix" / "drive_c" / "Program Files" if all_users else root / "pf"
        self.folder = self.pf / "Kelvara"
        self.user_desktop = root / "user" / "Desktop"
        self.user_programs = root / "roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
        self.public_desktop = root / "public" / "Desktop"
        self.common_programs = root / "all" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
        self.pf.mkdir(parents=True, exist_ok=True)
        # The shell shows the desktop and Start menu where the environment below names them.
        world.use_shell_folders(self.user_desktop, self.user_programs, self.public_desktop, self.common_programs)
        self.variables = [f"INSTALLRUN_FOLDER={world.windows_path(self.folder)}", f"USERPROFILE={wine_path(root / 'user')}",
                          f"APPDATA={wine_path(root / 'roaming')}", f"PUBLIC={wine_path(root / 'public')}",
                          f"ALLUSERSPROFILE={wine_path(root / 'all')}",
                          f"LOCALAPPDATA={wine_path(world.appdata)}"]

    def start(self, options=""):
        self.world.driver.ok("spawn", wine_path(self.world.build / "installrun.exe"), wine_path(self.world.tmp),
                             *self.variables, f"INSTALLRUN_OPTIONS={options}")
        self.world.driver.ok("wait", PAGE, 60000, timeout=90)

    def memo(self):
        return unescape(self.world.driver.ok("gettext", PAGE, "Edit", 0)).split("\r\n")

    def wait_memo(self, line, press_next=False, timeout=60):
        """Waits for the line; meanwhile Next must stay disabled (and pressing it does nothing)."""
        end = time.time() + timeout
        presses = 0
        while True:
            answer = self.world.driver("gettext", PAGE, "Edit", 0)
            if press_next and answer.startswith("error") and \
                    self.world.driver("enabled", PAGE, "&Finish").startswith("ok"):
                # A press posted just before the run succeeded was handled just
                # after: the finish page, which only success opens, replaced the memo.
                return presses
            check(answer.startswith("ok"), f"the memo cannot be read: {answer}")
            memo = unescape(answer[3:]).split("\r\n")
            if line in memo:
                return presses
            check(time.time() < end, f"no '{line}' in the memo: {memo}")
            if press_next:
                next_state = self.world.driver.ok("enabled", PAGE, "&Next")
                if next_state == "0":
                    self.world.driver.ok("click", PAGE, "&Next")
                    presses += 1
                elif line not in self.memo():
                    raise AssertionError("Next became usable during the run")
            time.sleep(0.05)

    def start_server(self):
        self.world.driver.ok("spawn", wine_path(self.folder / "kelvara.exe"), wine_path(self.folder),
                             f"LOCALAPPDATA={wine_path(self.world.appdata)}")
        self.world.driver.ok("wait", MAIN, 60000, timeout=90)
        # The window is there before its controls are.
        end = time.time() + 30
        while not self.world.driver("enabled", MAIN, "&Help").startswith("ok"):
            if time.time() > end:
                raise Failure("the main window has no Help button; on the screen: " + self.world.driver.screen())
            time.sleep(0.1)


def case_install_run(world):
    """A current-user install for real: files, ini, shortcuts, records; Next only after success;
    the installed server starts (its install-information check passes) and its Help finds the help file."""
    world.draw_frames()
    setup = Install(world)
    setup.start()
    presses = setup.wait_memo(SUCCESS, press_next=True)
    print(f"Next pressed {presses} times during the run")
    # A press sent while Next was still disabled may be handled just after the
    # run has succeeded, when Next is usable: then the finish page is open.
    next_state = world.driver("enabled", PAGE, "&Next")
    if next_state.startswith("error"):
        world.driver.ok("enabled", PAGE, "&Finish")
    else:
        check(next_state == "ok 1", "Next is not enabled after the run")
        time.sleep(0.5)
        print(f"screenshot: {world.screenshot(PAGE, 'install-run-page')}")

    folder = setup.folder
    payload = world.build / "installer_payload"
    for name in ("kelvara.exe", "kelvara.chm", "uninstall.exe"):
        check((folder / name).read_bytes() == (payload / name).read_bytes(), f"{name} differs from the build's")
    ini = world.appdata / "Kelvara" / "kelvara.ini"
    check(ini.read_bytes().startswith(b"[config]\r\n") and ini.stat().st_size == 170, "the default ini is wrong")
    links = [setup.user_desktop / "Kelvara.lnk", setup.user_programs / "Kelvara.lnk",
             setup.user_programs / "Uninstall Kelvara.lnk"]
    for link in links:
        check(link.exists() and link.read_bytes()[:4] == b"L\0\0\0", f"{link} is no shell link")
    w = wine_path(folder)
    expected = ["SOFTWARENAME=Kelvara", "SOFTWAREVERSION=1.0", "INSTALLFORALLUSERS=False", f"INSTALLDIRECTORY={w}",
                f"RESOURCE={w}\\kelvara.exe", f"RESOURCEINI={wine_path(ini)}", f"RESOURCE={w}\\kelvara.chm",
                f"RESOURCE={w}\\uninstall.exe"] + [f"LNKFILE={wine_path(link)}" for link in links] + [
                "FILE=kelvara.dat", "REGKEYHOME=meonly;Software\\Kelvara", f"DIRECTORY={w}"]
    check(read_record(folder / "uninstall.dat") == expected, f"install log: {read_record(folder / 'uninstall.dat')}")
    check(read_record(folder / "kelvara.dat") == expected[:4] + [expected[12]], "install information is wrong")

    # The installed program passes its install-information check: its main window appears.
    setup.start_server()
    main_rect = world.driver.ok("rect", MAIN)
    world.driver.ok("click", MAIN, "&Help")
    time.sleep(3)
    # A box (missing file or refused by the shell) would be the newest window titled Kelvara.
    check(world.driver.ok("rect", MAIN) == main_rect, "Help showed a box instead of handing the file to the shell")
    # The help viewer took the file: its window carries the title compiled into kelvara.chm.
    world.driver.ok("wait", "Kelvara help", 30000)


def case_install_read_only(world):
    """A read-only installation folder: the first carried file fails its item, the box names the
    item, the memo ends with the failure line and the exit code is -1 (the records cannot be
    written there either)."""
    world.draw_frames()
    setup = Install(world)
    setup.folder.mkdir()
    subprocess.run(["mount", "--bind", "-o", "ro", str(setup.folder), str(setup.folder)], check=True)
    try:
        setup.start("nodesktop nostartmenu")
        world.driver.ok("wait", "Kelvara", 60000, timeout=90)
        memo = setup.memo()
        check(memo[-1] == FAILURE, f"memo: {memo}")
        check(any("kelvara.exe" in line for line in memo[:-1]), f"memo names no program file: {memo}")
        time.sleep(0.5)
        print(f"screenshot: {world.screenshot('Kelvara', 'install-failure-box')}")
        world.driver.ok("click", "Kelvara", "&Ok")
        code = world.exit_code()
        check(code == -1, f"exit code {code}")
        check(list(setup.folder.iterdir()) == [], "something was written into the read-only folder")
    finally:
        subprocess.run(["umount", str(setup.folder)], check=False)


def case_install_locked(world):
    """Reinstalling while the installed server runs: its locked program file fails the run with -1,
    and the install log still lists everything the first install wrote."""
    setup = Install(world)
    setup.start("nodesktop nostartmenu")
    setup.wait_memo(SUCCESS)
    first = read_record(setup.folder / "uninstall.dat")
    world.driver.ok("close", PAGE)  # refused: the page stays
    time.sleep(0.5)
    check(world.driver.ok("enabled", PAGE, "&Next") == "1", "the page closed")
    setup.start_server()
    setup.start("nodesktop nostartmenu")
    code = None
    end = time.time() + 60
    while code is None:
        check(time.time() < end, f"no failure box; memo: {setup.memo()}")
        if FAILURE in setup.memo():
            world.driver.ok("wait", "Kelvara", 15000)
            world.driver.ok("click", "Kelvara", "&Ok")
            code = world.exit_code()
        time.sleep(0.2)
    check(code == -1, f"exit code {code}")
    log = read_record(setup.folder / "uninstall.dat")
    check(log == first, f"log: {log}; the first install's: {first}")


def read_host_key(path):
    """The kit's certificate file: its three header lines and its host key."""
    text = path.read_text(encoding="utf-8")
    key = paramiko.Ed25519Key.from_private_key(io.StringIO(text[text.index("-----BEGIN OPENSSH PRIVATE KEY-----"):]))
    return text.split("\n")[:3], key


def case_install_run_host_key(world):
    """An all-users install makes the host key beside the program before any server starts.
    The installed server, started with the installation folder read-only to it (as Windows
    gives ordinary users a program folder), starts, serves, and shows clients that key.
    Installing for all users again into the folder keeps the key byte for byte."""
    setup = Install(world, all_users=True)
    setup.start("allusers nodesktop nostartmenu")
    setup.wait_memo(SUCCESS)
    key_file = setup.folder / "default.cer"
    check(key_file.is_file(), f"no host key beside the program: {sorted(p.name for p in setup.folder.iterdir())}")
    key_bytes = key_file.read_bytes()
    header, key = read_host_key(key_file)
    check(header == ["Kelvara host certificate", "Subject: CN=Kelvara", "Serial number: 7665602764"],
          f"certificate header {header}")
    world.write_ini(download=True, upload=True)

    # Wine's server opens the files: it starts again inside the read-only mount.
    folder = str(setup.folder)
    world.restart_wine(lambda: subprocess.run(["mount", "--bind", "-o", "ro", folder, folder], check=True))
    try:
        setup.start_server()
        world.start_server()
        client = world.paramiko()
        seen = client.transport_.get_remote_server_key()
        check(seen.asbytes() == key.asbytes(),
              f"the client sees {seen.get_name()} {seen.get_fingerprint().hex()}, "
              f"the file holds {key.get_name()} {key.get_fingerprint().hex()}")
        payload = b"served from a read-only program folder\r\n" * 500
        client.putfo(io.BytesIO(payload), "up.bin")
        down = io.BytesIO()
        client.getfo("up.bin", down)
        client.close()
        client.transport_.close()
        check(down.getvalue() == payload and (world.home / "up.bin").read_bytes() == payload, "transfer differs")
        world.driver.ok("close", MAIN)
        check(world.exit_code() == 0, "the server's exit code")
    finally:
        world.restart_wine(lambda: subprocess.run(["umount", folder], check=False))
    check(key_file.read_bytes() == key_bytes, "the server changed the key file")

    setup.start("allusers nodesktop nostartmenu")
    setup.wait_memo(SUCCESS)
    check(key_file.read_bytes() == key_bytes, "the second install changed the key file")
