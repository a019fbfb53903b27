"""The end-to-end cases: each gets a fresh World (see e2elib.py)."""
import os
import shutil
import subprocess
import time
from pathlib import Path

from e2elib import IP_WINDOW, MAIN, SETTINGS, Failure, check, unescape, wine_path

PAYLOAD = os.urandom(200_000) + "Ünïcødé text\r\n".encode() * 50


def refused(action):
    """Runs a client operation that the server must refuse with permission denied."""
    try:
        action()
    except PermissionError:
        return
    except OSError as error:
        check("ermission" in str(error), f"refused with the wrong error: {error!r}")
        return
    raise Failure("the operation was not refused")


def close(client):
    client.close()
    client.transport_.close()


def expect_session_lines(world, user, operation_lines):
    """One OpenSSH session: connected, the operation lines, disconnected."""
    fresh = world.operation_lines()[world.mark:]
    deadline = time.time() + 15
    while len(fresh) < len(operation_lines) + 2 and time.time() < deadline:
        time.sleep(0.2)
        fresh = world.operation_lines()[world.mark:]
    world.new_operation_lines()
    check(len(fresh) == len(operation_lines) + 2, f"session lines {fresh}")
    check(fresh[0].endswith("] The client has been connected"), f"first line {fresh[0]!r}")
    connection = fresh[0][:fresh[0].index("]") + 1]
    check(fresh[-1].startswith(connection + " The client has been disconnected "), f"last line {fresh[-1]!r}")
    check(fresh[1:-1] == operation_lines, f"operation lines {fresh[1:-1]}, expected {operation_lines}")


# ---------------------------------------------------------------------------
def case_gate(world):
    """No install information: one box, exit code -1, no certificate."""
    world.write_ini()
    world.spawn()
    world.driver.ok("wait", MAIN, 60000, timeout=90)
    world.driver.ok("click", MAIN, "&Ok")
    check(world.exit_code() == -1, "exit code after the missing-file box")
    check(not (world.app / "default.cer").exists(), "certificate written before the gate")
    # A valid file lets the window open; the certificate is created beside the program.
    world.start_program()
    check(world.log() == [], "the log is not empty at start")
    check((world.app / "default.cer").exists(), "no certificate beside the program")
    world.driver.ok("close", MAIN)
    check(world.exit_code() == 0, "exit code after closing the window")


def case_start_stop(world):
    """The Server menu by keyboard, the two buttons' states, connections, Exit."""
    world.start_program()
    check(world.driver.ok("enabled", MAIN, "&Start") == "1", "Start disabled at first")
    check(world.driver.ok("enabled", MAIN, "S&top") == "1", "Stop disabled at first")
    world.menu("s", "t")  # Server > Stop before Start: nothing
    check(world.log() == [], f"Stop before Start logged {world.log()}")
    check(world.driver.ok("enabled", MAIN, "&Start") == "1", "Start disabled by Stop before Start")
    check(world.driver.ok("enabled", MAIN, "S&top") == "1", "Stop disabled by Stop before Start")
    world.menu("s", "s")  # Server > Start
    world.wait_log(lambda lines: lines == ["Server started in sftp port 22"], "Server > Start did not start alone")
    check(world.driver.ok("enabled", MAIN, "&Start") == "0", "Start still enabled while listening")
    check(world.driver.ok("enabled", MAIN, "S&top") == "1", "Stop disabled while listening")

    client = world.paramiko("carol")
    check(client.listdir("/") == [], "the home directory is not empty")
    close(client)
    fresh = world.wait_log(lambda lines: any("disconnected" in line for line in lines), "no disconnect line")
    ops = [line for line in fresh if "The client has been" in line]
    check(len(ops) == 2 and ops[0].endswith("] The client has been connected"), f"connection lines {ops}")

    world.menu("s", "t")  # Server > Stop
    world.wait_log(lambda lines: lines[-1] == "Server stoped", "no stop line")
    check(world.driver.ok("enabled", MAIN, "&Start") == "1", "Start disabled after Stop")
    check(world.driver.ok("enabled", MAIN, "S&top") == "0", "Stop enabled after Stop")
    check(sum(line == "Server stoped" for line in world.log()) == 1, "more than one stop line")

    world.menu("s", "s")  # Server > Start
    world.wait_log(lambda lines: lines[-1] == "Server started in sftp port 22", "no second start line")
    world.menu("s", "x")  # Server > Exit while listening
    check(world.exit_code() == 0, "exit code after Exit")


def case_upload(world):
    world.start_program(upload=False, download=True, create=True, delete=True, rename=True)
    world.start_server()
    client = world.paramiko()
    world.new_operation_lines()
    local = world.tmp / "payload.bin"
    local.write_bytes(PAYLOAD)
    refused(lambda: client.put(str(local), "/up.bin"))
    check(not (world.home / "up.bin").exists(), "a refused upload wrote the file")
    world.expect_no_lines()

    world.set_flag("Allow upload", True)  # the connected client's next upload is allowed
    client.put(str(local), "/up.bin")
    world.expect_lines(["alice is uploading /up.bin", "alice the transfer is complete /up.bin"])
    check((world.home / "up.bin").read_bytes() == PAYLOAD, "uploaded bytes differ")

    code, output = world.openssh([f"put {local} /up2.bin"])
    check(code == 0, f"OpenSSH upload failed: {output}")
    expect_session_lines(world, "bob", ["bob is uploading /up2.bin", "bob the transfer is complete /up2.bin"])
    check((world.home / "up2.bin").read_bytes() == PAYLOAD, "OpenSSH uploaded bytes differ")

    world.set_flag("Allow upload", False)
    refused(lambda: client.put(str(local), "/up3.bin"))
    check(not (world.home / "up3.bin").exists(), "a refused upload wrote the file")
    world.expect_no_lines()
    code, output = world.openssh([f"put {local} /up4.bin"])
    check(code != 0 and "ermission denied" in output, f"OpenSSH upload not refused: {output}")
    expect_session_lines(world, "bob", [])
    check(not (world.home / "up4.bin").exists(), "a refused OpenSSH upload wrote the file")
    close(client)


def case_download(world):
    (world.home / "down.bin").write_bytes(PAYLOAD)
    world.start_program(download=False, upload=True, create=True, delete=True, rename=True)
    world.start_server()
    client = world.paramiko()
    world.new_operation_lines()
    target = world.tmp / "got.bin"
    refused(lambda: client.getfo("/down.bin", open(target, "wb")))
    world.expect_no_lines()
    code, output = world.openssh([f"get /down.bin {world.tmp / 'got-openssh.bin'}"])
    check(code != 0 and "ermission denied" in output, f"OpenSSH download not refused: {output}")
    expect_session_lines(world, "bob", [])

    world.set_flag("Allow download", True)
    client.get("/down.bin", str(target))
    check(target.read_bytes() == PAYLOAD, "downloaded bytes differ")
    world.expect_lines(["alice is downloading /down.bin", "alice the transfer is complete /down.bin"])
    code, output = world.openssh([f"get /down.bin {world.tmp / 'got-openssh.bin'}"])
    check(code == 0, f"OpenSSH download failed: {output}")
    expect_session_lines(world, "bob", ["bob is downloading /down.bin", "bob the transfer is complete /down.bin"])
    check((world.tmp / "got-openssh.bin").read_bytes() == PAYLOAD, "OpenSSH downloaded bytes differ")
    check((world.home / "down.bin").read_bytes() == PAYLOAD, "the served file changed")
    close(client)


def case_create_directory(world):
    world.start_program(create=False, upload=True, download=True, delete=True, rename=True)
    world.start_server()
    client = world.paramiko()
    world.new_operation_lines()
    refused(lambda: client.mkdir("/newdir"))
    check(not (world.home / "newdir").exists(), "a refused mkdir made the folder")
    world.expect_no_lines()

    world.set_flag("Allow create directory", True)
    client.mkdir("/newdir")
    check((world.home / "newdir").is_dir(), "mkdir made no folder")
    world.expect_lines(["alice has created a directory: /newdir"])
    code, output = world.openssh(["mkdir /other"])
    check(code == 0, f"OpenSSH mkdir failed: {output}")
    expect_session_lines(world, "bob", ["bob has created a directory: /other"])

    world.set_flag("Allow create directory", False)
    refused(lambda: client.mkdir("/third"))
    check(not (world.home / "third").exists(), "a refused mkdir made the folder")
    world.expect_no_lines()
    close(client)


def case_delete(world):
    for name in ("gone.txt", "gone2.txt"):
        (world.home / name).write_text("bye")
    (world.home / "olddir").mkdir()
    (world.home / "olddir2").mkdir()
    world.start_program(delete=False, upload=True, download=True, create=True, rename=True)
    world.start_server()
    client = world.paramiko()
    world.new_operation_lines()
    refused(lambda: client.remove("/gone.txt"))
    refused(lambda: client.rmdir("/olddir"))
    check((world.home / "gone.txt").exists() and (world.home / "olddir").exists(), "a refused delete removed")
    world.expect_no_lines()

    world.set_flag("Allow delete", True)
    client.remove("/gone.txt")
    client.rmdir("/olddir")
    check(not (world.home / "gone.txt").exists(), "the file is still there")
    check(not (world.home / "olddir").exists(), "the folder is still there")
    world.expect_lines(["alice has deleted the file: /gone.txt", "alice has deleted a directory: /olddir"])
    code, output = world.openssh(["rm /gone2.txt", "rmdir /olddir2"])
    check(code == 0, f"OpenSSH delete failed: {output}")
    expect_session_lines(world, "bob", ["bob has deleted the file: /gone2.txt",
                                        "bob has deleted a directory: /olddir2"])
    close(client)


def case_rename(world):
    (world.home / "a.txt").write_text("a")
    world.start_program(rename=False, upload=True, download=True, create=True, delete=True)
    world.start_server()
    client = world.paramiko()
    world.new_operation_lines()
    refused(lambda: client.rename("/a.txt", "/b.txt"))
    check((world.home / "a.txt").exists() and not (world.home / "b.txt").exists(), "a refused rename renamed")
    world.expect_no_lines()

    world.set_flag("Allow rename", True)
    client.rename("/a.txt", "/b.txt")
    check((world.home / "b.txt").read_text() == "a" and not (world.home / "a.txt").exists(), "not renamed")
    world.expect_no_lines()  # a rename is never logged
    code, output = world.openssh(["rename /b.txt /c.txt"])
    check(code == 0, f"OpenSSH rename failed: {output}")
    expect_session_lines(world, "bob", [])
    check((world.home / "c.txt").exists(), "OpenSSH rename did not rename")
    close(client)


def case_ip_window(world):
    world.wait_for_network_driver()
    world.start_program()
    world.driver.ok("click", MAIN, "&IP Info")
    world.driver.ok("wait", IP_WINDOW, 15000)
    text = unescape(world.driver.ok("gettext", IP_WINDOW, "Edit", 0))
    lines = [line for line in text.split("\r\n") if line]
    check(lines, "the IP window lists no adapter")
    check(all(": " in line for line in lines), f"lines without ': ': {lines}")
    check(any(line.endswith(": 127.0.0.1") for line in lines), f"no loopback line: {lines}")
    world.driver.ok("click", IP_WINDOW, "&Close")
    world.driver.ok("gone", IP_WINDOW, 15000)


def case_screenshots(world):
    """The three windows as a person sees them, saved under e2e-screenshots/."""
    world.draw_frames()
    world.wait_for_network_driver()
    world.start_program(upload=True, download=True)
    world.start_server()
    client = world.paramiko()
    close(client)
    world.wait_log(lambda lines: any("disconnected" in line for line in lines), "no disconnect line")
    time.sleep(0.5)
    shots = [world.screenshot(MAIN, "main-window")]
    world.driver.ok("click", MAIN, "Settin&gs")
    world.driver.ok("wait", SETTINGS, 15000)
    time.sleep(0.5)
    shots.append(world.screenshot(SETTINGS, "settings-window"))
    world.driver.ok("click", SETTINGS, "&Cancel")
    world.driver.ok("gone", SETTINGS, 15000)
    time.sleep(0.5)  # the main window is enabled again only after the modal loop has ended
    world.driver.ok("click", MAIN, "&IP Info")
    world.driver.ok("wait", IP_WINDOW, 15000)
    time.sleep(0.5)
    shots.append(world.screenshot(IP_WINDOW, "ip-window"))
    world.driver.ok("click", IP_WINDOW, "&Close")
    for shot in shots:
        check(shot.stat().st_size > 2000, f"{shot} looks empty")
        print(f"screenshot: {shot}")


# ---- the uninstaller ---------------------------------------------------------
RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run"


def set_run_value(world, hive, program):
    """The Run value "kelvara" as the server's settings window writes it, by reg.exe."""
    world.reg_add(f"{hive}\\{RUN_KEY}", "kelvara", program)


def run_value(world, hive):
    """The data of the Run value "kelvara", or None."""
    code, output = world.run_wine("reg", "query", f"{hive}\\{RUN_KEY}", "/v", "kelvara")
    if code != 0:
        return None
    return next((line.split("REG_SZ", 1)[1].strip() for line in output.splitlines() if "REG_SZ" in line), "")


def expected_removal_lines(world, folder, all_users, run_value_removed=False):
    directory = world.windows_path(folder)
    lines = [f"File deleted: {directory}\\kelvara.exe",
             f"File deleted: {wine_path(world.appdata / 'Kelvara' / 'kelvara.ini')}",
             f"File deleted: {directory}\\kelvara.chm",
             f"The file {directory}\\uninstall.exe will be deleted when you exit this uninstaller"]
    lines += [f"The lnk file deleted: {wine_path(shortcut)}" for shortcut in world.shortcuts]
    lines += ["File deleted: kelvara.dat", f"The directory {directory} cannot removed"]
    if run_value_removed:
        lines.append("The startup configuration data has been removed")
    return lines + ["The uninstallation process has ended"]


def check_folder_gone(folder):
    check(not folder.exists(), f"the installation folder stayed: {list(folder.iterdir()) if folder.exists() else ''}")


def check_removed(world, folder):
    """Everything the install wrote is gone, the installation folder too."""
    check_folder_gone(folder)
    for shortcut in world.shortcuts:
        check(not shortcut.exists(), f"shortcut left: {shortcut}")
    check(not (world.appdata / "Kelvara" / "kelvara.ini").exists(), "the ini is still there")


def case_uninstall_current_user(world):
    """Current user, no shortcuts: the eleven-line log, the folder under LOCALAPPDATA.
    The user's Run value "kelvara" starts another program: it stays."""
    folder = world.lay_out_install(all_users=False, shortcuts=False)
    other = "C:\\Tools\\kelvara.exe"
    set_run_value(world, "HKCU", other)
    lines = world.uninstall(folder)
    check(lines == expected_removal_lines(world, folder, False), f"removal lines {lines}")
    check_removed(world, folder)
    check(run_value(world, "HKCU") == other, "the Run value of another program went")


def case_uninstall_all_users(world):
    """All users with shortcuts: the per-user settings folder stays, emptied of its ini.
    Auto-start was ticked: the machine's Run value goes."""
    world.draw_frames()
    folder = world.lay_out_install(all_users=True, shortcuts=True)
    set_run_value(world, "HKLM", wine_path(folder / "kelvara.exe"))
    lines = world.uninstall(folder, screenshots=True)
    check(lines == expected_removal_lines(world, folder, True, run_value_removed=True), f"removal lines {lines}")
    check_removed(world, folder)
    check(run_value(world, "HKLM") is None, "the Run value stayed")
    check((world.appdata / "Kelvara").is_dir(), "the per-user settings folder went")
    for shot in world.shots:
        print(f"screenshot: {shot}")


def case_uninstall_keeps_own_files(world):
    """A file of the person's own in the installation folder keeps the folder and the file."""
    folder = world.lay_out_install(all_users=True, shortcuts=False)
    (folder / "notes.txt").write_text("mine")
    world.uninstall(folder)
    check((folder / "notes.txt").read_text() == "mine", "the person's file went")
    check(not (folder / "uninstall.exe").exists() and not (folder / "uninstall.dat").exists(),
          "the uninstaller or its log stayed")
    check(not (folder / "kelvara.exe").exists(), "the server program stayed")


def case_uninstall_tampered_log(world):
    """A log that names what no installer wrote deletes none of it."""
    folder = world.lay_out_install(all_users=False, shortcuts=False)
    outside = world.tmp / "outside"
    outside.mkdir()
    victims = [outside / name for name in ("victim.txt", "victim.ini", "victim.lnk", "Kelvara.lnk", "kelvara.ini")]
    for victim in victims:
        victim.write_text("keep")
    world.reg_add("HKLM\\Software\\KelvaraVictim", "v", "d")
    directory = wine_path(folder)
    world.write_scrambled(folder / "uninstall.dat", [
        "SOFTWARENAME=Kelvara", "SOFTWAREVERSION=1.0", "INSTALLFORALLUSERS=False", f"INSTALLDIRECTORY={directory}",
        f"RESOURCE={wine_path(victims[0])}", f"RESOURCE={directory}\\..\\..\\outside\\victim.txt",
        "FILE=..\\..\\outside\\victim.txt", f"DATFILE={wine_path(victims[0])}", f"TEXTFILE={wine_path(victims[0])}",
        f"RESOURCEINI={wine_path(victims[1])}", f"LNKFILE={wine_path(victims[2])}",
        f"LNKFILE={wine_path(victims[3])}", f"RESOURCEINI={wine_path(victims[4])}",
        "REGKEY=allusers;SOFTWARE", "REGKEY=allusers;Software\\KelvaraVictim",
        "REGKEYHOME=allusers;Software\\KelvaraVictim", f"DIRECTORY={directory}"])
    lines = world.uninstall(folder)
    for victim in victims:
        check(victim.read_text() == "keep", f"{victim} was touched")
    check(world.run_wine("reg", "query", "HKLM\\Software\\KelvaraVictim")[0] == 0,
          "the registry key named by the log went")
    check(sum("cannot be deleted" in line for line in lines) == 9, f"removal lines {lines}")
    check(lines.count("It is not possible to delete the configuration data") == 2, f"removal lines {lines}")
    # The folder still holds the product's other files, which the log did not list.
    check((folder / "kelvara.exe").exists(), "a file the log did not list went")


def case_uninstall_without_log(world):
    """No install log beside the uninstaller: the error box, then exit code 0."""
    folder = world.tmp / "Kelvara"
    folder.mkdir()
    shutil.copy(world.build / "uninstall.exe", folder / "uninstall.exe")
    world.driver.ok("spawn", wine_path(folder / "uninstall.exe"), wine_path(folder))
    world.driver.ok("wait", "uninstall", 60000, timeout=90)
    world.driver.ok("click", "uninstall", "OK")
    check(world.exit_code() == 0, "exit code after the missing-log box")
    check((folder / "uninstall.exe").exists(), "the uninstaller went")


def box_text(world, title):
    """The texts of a window's controls, joined by "|"."""
    listed = world.driver.ok("list", title)
    return "|".join(unescape(c.split("|")[1]) for c in listed.split(";") if "|" in c)


def case_drive_root(world):
    """Programs in a drive root name the files beside them with one separator:
    the server's box for its missing install information, the uninstaller's
    for its missing log."""
    root = world.tmp / "root"
    root.mkdir()
    os.symlink(root, world.tmp / "prefix" / "dosdevices" / "k:")
    for program in ("kelvara.exe", "uninstall.exe"):
        shutil.copy(world.build / program, root / program)
    world.driver.ok("spawn", "K:\\kelvara.exe", "K:\\", f"LOCALAPPDATA={wine_path(world.appdata)}")
    world.driver.ok("wait", "Kelvara", 60000, timeout=90)
    text = box_text(world, "Kelvara")
    check("The file K:\\kelvara.dat not exists" in text, f"the server's box: {text!r}")
    world.driver.ok("click", "Kelvara", "&Ok")
    check(world.exit_code() == -1, "the server's exit code after the box")
    world.driver.ok("spawn", "K:\\uninstall.exe", "K:\\")
    world.driver.ok("wait", "uninstall", 60000, timeout=90)
    text = box_text(world, "uninstall")
    check("K:\\uninstall.dat" in text and "K:\\\\" not in text, f"the uninstaller's box: {text!r}")
    world.driver.ok("click", "uninstall", "OK")
    check(world.exit_code() == 0, "the uninstaller's exit code after the box")


def check_after_setup(world, folder, lines, settings, shortcuts):
    """The removal of a real install: every record done, nothing left behind."""
    check(lines[-1] == "The uninstallation process has ended", f"removal lines {lines}")
    check(not any("cannot be deleted" in line or "not exists" in line for line in lines), f"removal lines {lines}")
    links = [world.unix_path(line.split(": ", 1)[1]) for line in lines if line.startswith("The lnk file deleted: ")]
    check(len(links) == shortcuts, f"removal lines {lines}")
    for link in links:
        check(not link.exists(), f"shortcut left: {link}")
    check_folder_gone(folder)
    check(not (settings / "kelvara.ini").exists(), "the ini is still there")


def install_with_setup(world, all_users):
    """kelvara_setup.exe through its wizard with the default choices (both
    shortcuts), without starting the server. Returns the installation folder
    and the per-user settings folder."""
    from wizard_cases import MODE_PAGE, SETUP, Setup
    setup = Setup(world)
    setup.start()
    mode = "Install for &all users (recommended)" if all_users else "Install for &me only"
    setup.page(MODE_PAGE, mode)
    setup.click(MODE_PAGE, mode)
    if all_users:
        check(world.exit_code() == 0, "the first installer's exit code")
    setup.through_to_folder_page(False)
    setup.through_to_finish(False)
    world.driver.ok("check", SETUP, "Launch Kelvara 1.0 once this installer has finished", 0)
    setup.click(SETUP, "&Finish")
    world.driver.ok("gone", SETUP, 30000, timeout=60)
    settings = setup.local / "Kelvara"
    folder = world.tmp / "prefix" / "drive_c" / "Program Files" / "Kelvara" if all_users else settings
    check((folder / "uninstall.exe").read_bytes() == (world.build / "installer_payload" / "uninstall.exe").read_bytes(),
          "the installed uninstaller is not this build's")
    return folder, settings


def use_profile_of(world, root):
    """The person's desktop and Start-menu folders are those that the
    installer's environment named under root (a redirected profile)."""
    programs = Path("Microsoft") / "Windows" / "Start Menu" / "Programs"
    world.use_shell_folders(root / "user" / "Desktop", root / "roaming" / programs, root / "public" / "Desktop",
                            root / "all" / programs)


def case_uninstall_after_setup_current_user(world):
    """kelvara_setup.exe for the current user, then the uninstaller it installed."""
    folder, settings = install_with_setup(world, all_users=False)
    use_profile_of(world, world.tmp / "machine")
    check_after_setup(world, folder, world.uninstall(folder, local_app_data=settings.parent), settings, 3)


def case_uninstall_after_setup_all_users(world):
    """kelvara_setup.exe for all users, then the uninstaller it installed: the
    per-user settings folder stays, emptied of its ini."""
    folder, settings = install_with_setup(world, all_users=True)
    use_profile_of(world, world.tmp / "machine")
    check_after_setup(world, folder, world.uninstall(folder, local_app_data=settings.parent), settings, 3)
    check(settings.is_dir() and list(settings.iterdir()) == [], "the per-user settings folder")


def install_with_install_run(world, all_users):
    """A real install by the installer's install run (installrun.exe: page 7
    with this build's carried files, the uninstaller among them)."""
    from installer_cases import SUCCESS, Install
    setup = Install(world, all_users)
    root = world.tmp / "setup"
    for folder in (root / "public" / "Desktop", root / "all" / "Microsoft" / "Windows" / "Start Menu" / "Programs"):
        folder.mkdir(parents=True, exist_ok=True)  # the shortcut folders of an all-users install
    setup.start("allusers" if all_users else "nodesktop nostartmenu")
    setup.wait_memo(SUCCESS)
    return setup.folder


def case_uninstall_after_install_run_current_user(world):
    """Installed for the current user without shortcuts by the install run, then uninstall.exe."""
    folder = install_with_install_run(world, all_users=False)
    use_profile_of(world, world.tmp / "setup")
    check_after_setup(world, folder, world.uninstall(folder), world.appdata / "Kelvara", 0)


def case_uninstall_after_install_run_all_users(world):
    """Installed for all users with both shortcuts by the install run, then uninstall.exe."""
    folder = install_with_install_run(world, all_users=True)
    use_profile_of(world, world.tmp / "setup")
    check_after_setup(world, folder, world.uninstall(folder), world.appdata / "Kelvara", 3)
    check((world.appdata / "Kelvara").is_dir(), "the per-user settings folder went")


def install_on_moved_desktop(world, moved):
    """The user's "Desktop" value under User Shell Folders names moved, and the profile's
    Desktop is gone: the install run puts the desktop shortcut where the shell shows the
    desktop and records it, and the uninstaller removes it there."""
    from installer_cases import SUCCESS, Install, read_record
    setup = Install(world)
    world.use_shell_folders(moved, setup.user_programs, setup.public_desktop, setup.common_programs)
    shutil.rmtree(setup.user_desktop)
    setup.start("nostartmenu")
    setup.wait_memo(SUCCESS)
    link = moved / "Kelvara.lnk"
    check(link.is_file() and link.read_bytes()[:4] == b"L\0\0\0", f"no shortcut {link}")
    log = read_record(setup.folder / "uninstall.dat")
    check(f"LNKFILE={world.windows_path(link)}" in log, f"install log: {log}")
    check(not setup.user_desktop.exists(), "the profile's old Desktop came back")
    lines = world.uninstall(setup.folder)
    check(f"The lnk file deleted: {world.windows_path(link)}" in lines, f"removal lines {lines}")
    check_after_setup(world, setup.folder, lines, world.appdata / "Kelvara", 1)


def case_install_moved_desktop(world):
    """Windows has moved the person's desktop to another folder."""
    install_on_moved_desktop(world, world.tmp / "cloud" / "Desktop")


def case_install_share_desktop(world):
    """The person's desktop is on a file server, as on managed machines: a share of the
    prefix (a folder in its unc folder)."""
    share = world.tmp / "prefix" / "dosdevices" / "unc" / "fileserver" / "profiles"
    install_on_moved_desktop(world, share / "alice" / "Desktop")
