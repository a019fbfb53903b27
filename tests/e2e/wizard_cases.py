"""End-to-end cases of the whole installer: kelvara_setup.exe driven through
its wizard windows like a person, for the current user and for all users,
then the installed server serving an sftp client. Screenshots of every page
go to e2e-screenshots/. And scripts/run.sh's headless install, twice."""
import queue
import shutil
import subprocess
import threading
import time
from pathlib import Path

from e2elib import MAIN, check, unescape, wine_path
from installer_cases import read_record

MODE_PAGE = "Kelvara installer"
LANGUAGE_PAGE = "Kelvara version 1.0"
SETUP = "Setup Kelvara 1.0"
PRODUCT = "Kelvara"  # the title of the installer's message boxes
SHORTCUTS = "Create a shortcut on the Desktop for Kelvara"
PAYLOAD = b"wizard-installed server\r\n" * 4000


class Setup:
    """The folders an install touches, all inside the world's temporary folder;
    ProgramFiles is the prefix's own, which no other user may change."""

    def __init__(self, world):
        self.world = world
        root = world.tmp / "machine"
        self.pf = world.tmp / "prefix" / "drive_c" / "Program Files"
        self.local = root / "local"
        self.user_desktop = root / "user" / "Desktop"
        self.user_programs = root / "roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
        self.public_desktop = root / "public" / "Desktop"
        self.common_programs = root / "all" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
        for folder in (self.pf, self.local):
            folder.mkdir(parents=True, exist_ok=True)
        # The shell shows the desktop and Start menu where the environment below names them.
        world.use_shell_folders(self.user_desktop, self.user_programs, self.public_desktop, self.common_programs)
        self.variables = [f"ProgramFiles={world.windows_path(self.pf)}", f"LOCALAPPDATA={wine_path(self.local)}",
                          f"USERPROFILE={wine_path(root / 'user')}", f"APPDATA={wine_path(root / 'roaming')}",
                          f"PUBLIC={wine_path(root / 'public')}", f"ALLUSERSPROFILE={wine_path(root / 'all')}"]
        # The default ini's home directory.
        (world.tmp / "prefix" / "drive_c" / "temp").mkdir(parents=True, exist_ok=True)
        self.shots = []

    def start(self):
        shutil.copy(self.world.build / "kelvara_setup.exe", self.world.tmp / "kelvara_setup.exe")
        self.world.driver.ok("spawn", wine_path(self.world.tmp / "kelvara_setup.exe"), wine_path(self.world.tmp),
                             *self.variables)

    def page(self, title, control, shot=None):
        """Waits until the topmost window of that title holds the control (a page of its own)."""
        self.world.driver.ok("wait", title, 60000, timeout=90)
        end = time.time() + 30
        while self.world.driver("enabled", title, control).startswith("error"):
            check(time.time() < end, f"no '{control}' on '{title}'")
            time.sleep(0.1)
        if shot:
            time.sleep(0.5)
            self.shots.append(self.world.screenshot(title, shot))

    def click(self, title, text):
        self.world.driver.ok("click", title, text)

    def through_to_folder_page(self, shots, by_keys=False):
        self.page(LANGUAGE_PAGE, "&Next", shots and "installer-page2-language")
        self.click(LANGUAGE_PAGE, "&Next")
        self.page(SETUP, "I &accept the agreement", shots and "installer-page3-agreement")
        check(self.world.driver.ok("enabled", SETUP, "&Next") == "0", "Next usable before the agreement")
        if by_keys:
            # N is "I do &not accept" and "&Next": Alt+N only moves the focus,
            # to the first, then to Next, which Enter presses.
            self.world.driver.ok("keys", SETUP, "alt+a", "alt+n", "alt+n", "enter")
        else:
            self.click(SETUP, "I &accept the agreement")
            self.click(SETUP, "&Next")
        self.page(SETUP, "&Browse", shots and "installer-page4-folder")

    def through_to_finish(self, shots):
        self.click(SETUP, "&Next")
        self.page(SETUP, "Create a shortcut on the Desktop for Kelvara", shots and "installer-page5-shortcuts")
        self.click(SETUP, "&Next")
        self.page(SETUP, "&Install", shots and "installer-page6-summary")
        self.click(SETUP, "&Install")
        end = time.time() + 30
        while not self.world.driver("enabled", SETUP, "&Install").startswith("error"):  # page 7 covers page 6
            check(time.time() < end, "the install-run page did not open")
            time.sleep(0.1)
        end = time.time() + 60
        while self.world.driver.ok("enabled", SETUP, "&Next") != "1":
            check(time.time() < end, "the install run did not finish")
            time.sleep(0.2)
        if shots:
            time.sleep(0.5)
            self.shots.append(self.world.screenshot(SETUP, "installer-page7-run"))
        self.click(SETUP, "&Next")
        self.page(SETUP, "&Finish", shots and "installer-page8-finish")

    def check_installed(self, folder, desktop, programs):
        for name in ("kelvara.exe", "uninstall.exe", "kelvara.chm", "kelvara.dat", "uninstall.dat"):
            check((folder / name).is_file(), f"no {name} in {folder}")
        inis = [str(p) for p in self.world.tmp.rglob("kelvara.ini")]
        check((self.local / "Kelvara" / "kelvara.ini").is_file(), f"no ini in {self.local}; inis: {inis}")
        for link in (desktop / "Kelvara.lnk", programs / "Kelvara.lnk", programs / "Uninstall Kelvara.lnk"):
            check(link.is_file(), f"no shortcut {link}")


def install_with_defaults(driver, launch, say=lambda line: None):
    """Clicks a current-user install through with the default choices (no
    screenshots). A folder that exists already (an uninstall keeps one that
    holds files of the person's own) is used, as a person re-installing would
    answer: say() gets a line that tells so."""
    def wait(title, control):
        driver.ok("wait", title, 60000, timeout=90)
        end = time.time() + 30
        while driver("enabled", title, control).startswith("error"):
            check(time.time() < end, f"no '{control}' on '{title}'")
            time.sleep(0.1)

    def use_existing_folder(folder):
        """After Next on the folder page: the next page, or first the question
        "The directory: ... already exists", answered Yes."""
        end = time.time() + 60
        while driver("enabled", SETUP, SHORTCUTS).startswith("error"):
            if driver("enabled", PRODUCT, "Yes").startswith("ok"):
                say(f"the folder {folder} already exists; answering Yes to install into it")
                driver.ok("click", PRODUCT, "Yes")
                return
            check(time.time() < end, "neither the shortcut page nor the existing-folder question came")
            time.sleep(0.1)

    wait(MODE_PAGE, "Install for &me only")
    driver.ok("click", MODE_PAGE, "Install for &me only")
    wait(LANGUAGE_PAGE, "&Next")
    driver.ok("click", LANGUAGE_PAGE, "&Next")
    wait(SETUP, "I &accept the agreement")
    driver.ok("click", SETUP, "I &accept the agreement")
    driver.ok("click", SETUP, "&Next")
    wait(SETUP, "&Browse")
    folder = unescape(driver.ok("gettext", SETUP, "Edit", 0))
    driver.ok("click", SETUP, "&Next")
    use_existing_folder(folder)
    wait(SETUP, SHORTCUTS)
    driver.ok("click", SETUP, "&Next")
    wait(SETUP, "&Install")
    driver.ok("click", SETUP, "&Install")
    end = time.time() + 120
    while driver("enabled", SETUP, "&Next") != "ok 1" or not driver("enabled", SETUP, "&Install").startswith("error"):
        check(time.time() < end, "the install run did not finish")
        time.sleep(0.2)
    driver.ok("click", SETUP, "&Next")
    wait(SETUP, "&Finish")
    driver.ok("check", SETUP, "Launch Kelvara 1.0 once this installer has finished", 1 if launch else 0)
    driver.ok("click", SETUP, "&Finish")


def serve_and_transfer(world):
    """Start in the installed server, then an OpenSSH upload and download."""
    world.start_server()
    transfer(world)


def transfer(world):
    """An OpenSSH upload and download through the listening server."""
    source = world.tmp / "upload.bin"
    source.write_bytes(PAYLOAD)
    code, output = world.openssh([f"put {source} up.bin", f"get up.bin {world.tmp / 'down.bin'}"])
    check(code == 0, f"sftp failed: {output}")
    check((world.tmp / "prefix" / "drive_c" / "temp" / "up.bin").read_bytes() == PAYLOAD, "upload differs")
    check((world.tmp / "down.bin").read_bytes() == PAYLOAD, "download differs")


def case_wizard_current_user(world):
    """Every page as a person sees it; Finish starts the installed server."""
    world.draw_frames()
    setup = Setup(world)
    setup.start()
    setup.page(MODE_PAGE, "Install for &me only", "installer-page1-mode")
    setup.click(MODE_PAGE, "Install for &me only")
    setup.through_to_folder_page(True, by_keys=True)
    folder = setup.local / "Kelvara"
    shown = unescape(world.driver.ok("gettext", SETUP, "Edit", 0))
    check(shown == wine_path(folder), f"the current user's folder: {shown}")
    setup.through_to_finish(True)
    setup.click(SETUP, "&Finish")
    check(world.exit_code() == 0, "the installer's exit code after Finish")
    world.driver.ok("wait", MAIN, 60000, timeout=90)
    setup.check_installed(folder, setup.user_desktop, setup.user_programs)
    serve_and_transfer(world)
    for shot in setup.shots:
        check(shot.stat().st_size > 2000, f"{shot} looks empty")
        print(f"screenshot: {shot}")


def case_wizard_all_users(world):
    """Page 1 starts the installer again with "//allusers"; it carries on at page 2.
    Wine mostly gives the elevated copy its own ProgramFiles but now and then
    passes ours on; both are the prefix's Program Files, and the install lands
    there. The shortcut folders are the shell's, which the test has made
    folders of its own."""
    world.draw_frames()
    setup = Setup(world)
    setup.start()
    setup.page(MODE_PAGE, "Install for &all users (recommended)")
    setup.click(MODE_PAGE, "Install for &all users (recommended)")
    check(world.exit_code() == 0, "the first installer's exit code")
    setup.through_to_folder_page(False)
    drive = world.tmp / "prefix" / "drive_c"
    folders = {"C:\\Program Files\\Kelvara": drive / "Program Files" / "Kelvara"}
    shown = unescape(world.driver.ok("gettext", SETUP, "Edit", 0))
    check(shown in folders, f"the all-users folder: {shown}")
    folder = folders[shown]
    check(world.driver.ok("enabled", SETUP, "&Browse") == "1", "Browse disabled for all users")
    setup.through_to_finish(False)
    world.driver.ok("check", SETUP, "Launch Kelvara 1.0 once this installer has finished", 0)
    setup.click(SETUP, "&Finish")
    world.driver.ok("gone", SETUP, 30000, timeout=60)
    setup.check_installed(folder, setup.public_desktop, setup.common_programs)
    check((folder / "default.cer").is_file(), "the install made no host key beside the program")
    world.driver.ok("spawn", wine_path(folder / "kelvara.exe"), wine_path(folder))
    world.driver.ok("wait", MAIN, 60000, timeout=90)
    serve_and_transfer(world)


def to_summary_again(setup):
    """A second current-user install into the existing folder, up to page 6."""
    setup.start()
    setup.page(MODE_PAGE, "Install for &me only")
    setup.click(MODE_PAGE, "Install for &me only")
    setup.through_to_folder_page(False)
    setup.click(SETUP, "&Next")
    setup.page(PRODUCT, "Yes")  # the folder already exists
    setup.click(PRODUCT, "Yes")
    setup.page(SETUP, SHORTCUTS)
    setup.click(SETUP, "&Next")
    setup.page(SETUP, "&Install")


def case_reinstall_while_serving(world):
    """Installing again while the installed server runs: Install on the summary page names the
    program in a box and writes nothing, the page stays; once the server is closed, Install
    again installs."""
    world.draw_frames()
    setup = Setup(world)
    setup.start()
    install_with_defaults(world.driver, launch=True)
    check(world.exit_code() == 0, "the first installer's exit code")
    world.driver.ok("wait", MAIN, 60000, timeout=90)
    folder = setup.local / "Kelvara"
    records = ("kelvara.exe", "uninstall.dat", "kelvara.dat")
    before = {name: ((folder / name).read_bytes(), (folder / name).stat().st_mtime_ns) for name in records}

    to_summary_again(setup)
    setup.click(SETUP, "&Install")
    setup.page(PRODUCT, "&Ok")
    box = unescape(world.driver.ok("list", PRODUCT))
    check(f"The file {wine_path(folder)}\\kelvara.exe is in use." in box, f"the box: {box}")
    time.sleep(0.5)
    print(f"screenshot: {world.screenshot(PRODUCT, 'reinstall-in-use-box')}")
    setup.click(PRODUCT, "&Ok")
    setup.page(SETUP, "&Install")  # the summary page stays
    after = {name: ((folder / name).read_bytes(), (folder / name).stat().st_mtime_ns) for name in records}
    check(after == before, "the program or the records changed")

    world.driver.ok("close", MAIN)
    world.driver.ok("gone", MAIN, 30000, timeout=60)
    setup.click(SETUP, "&Install")
    end = time.time() + 120
    while world.driver("enabled", SETUP, "&Next") != "ok 1" or \
            not world.driver("enabled", SETUP, "&Install").startswith("error"):
        check(time.time() < end, "the install run did not finish")
        time.sleep(0.2)
    log = [line.split("=", 1)[0] for line in read_record(folder / "uninstall.dat")]
    check(log.count("RESOURCE") == 3 and log.count("LNKFILE") == 3, f"install log: {log}")
    check((folder / "kelvara.exe").read_bytes() == (world.build / "installer_payload" / "kelvara.exe").read_bytes(),
          "the program was not installed again")


HEADLESS = Path(__file__).resolve().parents[2] / "scripts" / "install-headless.py"


def run_headless(world, installed, name):
    """scripts/install-headless.py as run.sh starts it without a display, in
    this world's session, until its server listens. Returns the process and
    the file that holds what it said."""
    said = world.tmp / f"{name}.log"
    with open(said, "w") as errors:
        process = subprocess.Popen(["/usr/bin/python3", str(HEADLESS), str(world.build), str(installed)],
                                   env=dict(world.env, KELVARA_READY_LINE="ready"), stdout=subprocess.PIPE,
                                   stderr=errors, text=True)
    lines = queue.Queue()

    def read():
        for line in process.stdout:
            lines.put(line.rstrip("\n"))
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()
    try:
        line = lines.get(timeout=240)
    except queue.Empty:
        line = "(nothing in four minutes)"
    check(line == "ready", f"{name}: the server does not serve: {line}; it said:\n{said.read_text()}")
    return process, said


def end_headless(world, process):
    """The person closes the server's window: the script ends with it."""
    world.driver.ok("close", MAIN)
    try:
        process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        raise
    check(process.returncode == 0, f"the script ended with {process.returncode}")


def case_headless_reinstall(world):
    """run.sh without a display installs and serves; after an uninstall that
    kept a file of the person's own in the folder, it installs again into that
    folder (answering Yes to "already exists", and saying so) and serves."""
    local = world.run_wine("cmd", "/c", "echo %LOCALAPPDATA%")[1].strip()
    installed = world.unix_path(local) / "Kelvara"
    # The prefix's Desktop and its like lead to the build's shared home: the
    # shortcuts go to folders of this world's own.
    for folder in installed.parents[2].iterdir():
        if folder.is_symlink():
            folder.unlink()
            folder.mkdir()
    (world.tmp / "prefix" / "drive_c" / "temp").mkdir(parents=True, exist_ok=True)  # run.sh makes the home

    first, _ = run_headless(world, installed, "first-run")
    transfer(world)
    end_headless(world, first)
    world.uninstall(installed)
    installed.mkdir(exist_ok=True)
    (installed / "notes.txt").write_text("mine")

    second, said = run_headless(world, installed, "second-run")
    check("already exists; answering Yes" in said.read_text(), f"the script did not say so:\n{said.read_text()}")
    transfer(world)
    end_headless(world, second)
    check((installed / "notes.txt").read_text() == "mine", "the person's file changed")
    check((installed / "kelvara.exe").is_file(), "not installed again")

