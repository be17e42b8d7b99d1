#!/usr/bin/env python3
"""Writes the WiX source of one installer package.

  make_wxs.py --arch x64|x86 --version 2.8.0 --dll PATH --settings PATH
              --journal PATH --site PATH --help-url URL --edits OUT.sql OUT.wxs

OUT.sql holds the table edits that wixl cannot write, for msibuild -q.

The COM registration is the registry table of DllRegisterServer
(windows/com/registry_entries.txt), written as the package's own
RegistryValue rows: the package never runs the DLL, and its only custom
actions set a property or stop the install with a message.
"""
import argparse
import hashlib
import os
import sys
from xml.sax.saxutils import quoteattr

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "windows", "com"))
import registry_table  # noqa: E402

PRODUCT = "QorERPSwitchTAXCategory"
# Fixed for the life of the product: what makes a later package replace an
# earlier one of the same architecture. Deployment tools detect the add-in by
# the upgrade code: the product code is new in every build.
ARCHES = {
    "x64": {"upgrade": "{5B0C7E3A-2F64-4C1D-9A6E-0D8F3B1C7A64}", "addin": "{8E21A0C4-6B7D-4F59-A3E2-7C1D9B4F0A64}",
            "settings": "{D3F6A9B2-1E4C-4A8D-B5F7-2C9E0A6B3D64}", "journal": "{2A7E5C91-4D3B-4F86-B0E2-9C1F6D8A3E64}",
            "site": "{9D4B7E21-3C6A-4F08-8E5D-1A2F6C9B0D64}",
            "folder": "ProgramFiles64Folder", "syskind": "win64", "win64": "yes", "bits": "64-bit",
            "other": "x86"},
    "x86": {"upgrade": "{A7D4C2E9-3B61-4F0E-8C5A-9E2B7D1F4C86}", "addin": "{4C9B2E7D-0A3F-4E68-91D5-B6F8C3A2E086}",
            "settings": "{F1B8D5C3-7E2A-4936-A0C4-5D9E1B7F2A86}", "journal": "{6E3B9D27-8A1C-4F5E-A2D4-0B7C5E9F1A86}",
            "site": "{3E8A1C5F-7B2D-4A96-B1E4-6D0C9F2A5B86}",
            "folder": "ProgramFilesFolder", "syskind": "win32", "win64": "no", "bits": "32-bit",
            "other": "x64"},
}
# The values that both architectures write to one physical place on 64-bit
# Windows: one component, identical in both packages, so that Windows
# Installer keeps them until the last package that needs them goes. It is
# not a 64-bit component in either package: its content and attributes must
# be the same.
SHARED_GUID = "{C47A2E19-5B3D-4E8F-9A61-2D7B0C4F8E13}"
DOWNGRADE = ("A newer version of QorERPSwitchTAXCategory is already installed on this machine. "
             "Uninstall it first to install this older version.")
NOT_ADMIN = ("Installing QorERPSwitchTAXCategory needs administrator rights. "
             "Run msiexec from an elevated prompt or from the deployment tool's system account.")
NOT_PER_MACHINE = ("QorERPSwitchTAXCategory installs for all users of the machine only. "
                   "Leave ALLUSERS and MSIINSTALLPERUSER off the command line.")
SAME_FOLDER = ("The {other} QorERPSwitchTAXCategory is already installed in [INSTALLDIR]. "
               "Each architecture needs a folder of its own: give this one another INSTALLDIR.")
UNCLEAR_FOLDER = ("The {other} QorERPSwitchTAXCategory is installed on this machine. Give INSTALLDIR as a plain "
                  "full path (no short 8.3 names, no / and no . or .. parts), so that the two folders can be "
                  "told apart.")
# The JOURNALPATH that clears the site-wide place: the site file's Path is
# then empty, which the add-in reads as no place.
NO_PLACE = "NONE"
NO_PLACE_CONDITION = f'JOURNALPATH AND NOT (JOURNALPATH ~= "{NO_PLACE}")'
# Where each architecture remembers its folder, in its own registry view, so
# an upgrade lands in the same one and the other architecture can refuse it.
REMEMBER_KEY = r"Software\QorERPSwitchTAXCategory"


def attrs(**values) -> str:
    return " ".join(f"{k}={quoteattr(v)}" for k, v in values.items() if v is not None)


def registry_entries(arch: dict) -> list:
    return registry_table.entries(os.path.join(root, "windows", "com", "registry_entries.txt"),
                                  os.path.join(root, "windows", "com", "QorERPSwitchTAXCategory.idl"),
                                  arch["syskind"])


def registry_xml(entries: list, first_key_path: bool = False) -> list:
    lines = []
    for i, e in enumerate(entries):
        data = "[#AddInDll]" if e.data == registry_table.DLL else e.data.replace("[", "[\\[]")
        # The row names are made from the entry, so that the shared rows are
        # the same in both packages.
        row = "Reg" + hashlib.sha1(f"{e.key}\t{e.name}".encode()).hexdigest()[:16]
        lines.append(f'<RegistryValue {attrs(Id=row, Root="HKCR", Key=e.key, Name=e.name, Value=data, Type="string", KeyPath="yes" if first_key_path and i == 0 else None)} />')
    return lines


def wxs(arch_name: str, version: str, dll: str, settings: str, journal: str, site: str, help_url: str) -> str:
    a = ARCHES[arch_name]
    other = ARCHES[a["other"]]
    entries = registry_entries(a)
    own = "\n            ".join(registry_xml([e for e in entries if not e.shared]))
    shared = "\n        ".join(registry_xml([e for e in entries if e.shared], first_key_path=True))
    # The other architecture's remembered folder, read from its view: a
    # 64-bit package reads the 32-bit view unless told otherwise.
    other_win64 = other["win64"]
    return f"""<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product {attrs(Id="*", Name=f"{PRODUCT} ({a['bits']})", Language="1033", Version=version, Manufacturer=PRODUCT,
                  UpgradeCode=a["upgrade"])}>
    <Package {attrs(InstallerVersion="500", Compressed="yes", InstallScope="perMachine",
                    Description=f"{PRODUCT} {version} ({a['bits']})")} />
    <MajorUpgrade {attrs(DowngradeErrorMessage=DOWNGRADE)} />
    <Media Id="1" Cabinet="addin.cab" EmbedCab="yes" />
    <Condition {attrs(Message=NOT_ADMIN)}>Privileged</Condition>
    <Condition {attrs(Message=NOT_PER_MACHINE)}>ALLUSERS = 1 OR (ALLUSERS = 2 AND NOT (MSIINSTALLPERUSER = 1))</Condition>
    <Property Id="REMEMBEREDDIR">
      <RegistrySearch {attrs(Id="RememberedFolder", Root="HKLM", Key=REMEMBER_KEY, Name="InstallDir", Type="raw",
                             Win64=a["win64"])} />
    </Property>
    <Property Id="OTHERARCHDIR">
      <RegistrySearch {attrs(Id="OtherArchitectureFolder", Root="HKLM", Key=REMEMBER_KEY, Name="InstallDir",
                             Type="raw", Win64=other_win64)} />
    </Property>
    <!-- The journal's site-wide place, JOURNALPATH at install, is remembered
         in the package's own key so that a repair or an upgrade without it
         writes the same place back; one given on the command line wins. -->
    <Property Id="JOURNALPATH">
      <RegistrySearch {attrs(Id="RememberedJournalPath", Root="HKLM", Key=REMEMBER_KEY, Name="JournalPath",
                             Type="raw", Win64=a["win64"])} />
    </Property>
    <Property Id="ARPNOMODIFY" Value="1" />
    <Property {attrs(Id="ARPHELPLINK", Value=help_url)} />
    <CustomAction Id="UseRememberedFolder" Property="INSTALLDIR" Value="[REMEMBEREDDIR]" />
    <CustomAction Id="SetInstallLocation" Property="ARPINSTALLLOCATION" Value="[INSTALLDIR]" />
    <CustomAction Id="KeepGivenJournalPath" Property="GIVENJOURNALPATH" Value="[JOURNALPATH]" />
    <CustomAction Id="UseGivenJournalPath" Property="JOURNALPATH" Value="[GIVENJOURNALPATH]" />
    <!-- What the site file's Path says: the place, or nothing for NONE. NONE
         itself is what is remembered, so that a later repair keeps the place
         cleared; an empty JOURNALPATH is no value and brings the remembered
         one back. -->
    <CustomAction Id="SetSiteJournalPlace" Property="SiteJournalPlace" Value="[JOURNALPATH]" />
    <InstallUISequence>
      <Custom Action="KeepGivenJournalPath" Sequence="45">JOURNALPATH</Custom>
      <Custom Action="UseGivenJournalPath" Sequence="55">GIVENJOURNALPATH</Custom>
      <Custom Action="UseRememberedFolder" Sequence="990">REMEMBEREDDIR AND NOT INSTALLDIR</Custom>
    </InstallUISequence>
    <InstallExecuteSequence>
      <Custom Action="KeepGivenJournalPath" Sequence="45">JOURNALPATH</Custom>
      <Custom Action="UseGivenJournalPath" Sequence="55">GIVENJOURNALPATH</Custom>
      <Custom Action="SetSiteJournalPlace" Sequence="56">{NO_PLACE_CONDITION}</Custom>
      <Custom Action="UseRememberedFolder" Sequence="990">REMEMBEREDDIR AND NOT INSTALLDIR</Custom>
      <Custom Action="SetInstallLocation" Sequence="1020" />
    </InstallExecuteSequence>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Component {attrs(Id="SharedRegistration", Guid=SHARED_GUID, Win64="no")}>
        {shared}
      </Component>
      <Directory {attrs(Id=a["folder"])}>
        <Directory {attrs(Id="INSTALLDIR", Name=PRODUCT)}>
          <Component {attrs(Id="AddIn", Guid=a["addin"], Win64=a["win64"])}>
            <File {attrs(Id="AddInDll", Name=f"{PRODUCT}.dll", Source=os.path.basename(dll), KeyPath="yes")} />
            <!-- The folder's own row, so that its rights (MsiLockPermissionsEx)
                 are set wherever INSTALLDIR is, and the DLL inherits them. -->
            <CreateFolder />
            {own}
            <RegistryValue {attrs(Root="HKLM", Key=REMEMBER_KEY, Name="InstallDir", Value="[INSTALLDIR]",
                                  Type="string")} />
          </Component>
          <Component {attrs(Id="Settings", Guid=a["settings"], Win64=a["win64"])}>
            <File {attrs(Id="SettingsIni", Name=f"{PRODUCT}.ini", Source=os.path.basename(settings), KeyPath="yes")} />
          </Component>
          <!-- The journal, empty, keyed on itself: with NeverOverwrite (package.sh)
               an existing journal is never replaced, in any reinstall mode. Its
               rights (MsiLockPermissionsEx) come with the file, so a journal
               that was there before keeps the rights it had. -->
          <Component {attrs(Id="Journal", Guid=a["journal"], Win64=a["win64"])}>
            <File {attrs(Id="JournalLog", Name=f"{PRODUCT}.log", Source=os.path.basename(journal), KeyPath="yes")} />
          </Component>
          <!-- The site-wide file, a File row of its own so that its rights
               (MsiLockPermissionsEx: administrators and SYSTEM only may write
               it) come with it; its [JOURNAL] Path is written from
               SiteJournalPlace by the imported IniFile table. -->
          <Component {attrs(Id="SiteSettings", Guid=a["site"], Win64=a["win64"])}>
            <File {attrs(Id="SiteIni", Name=f"{PRODUCT}.site.ini", Source=os.path.basename(site), KeyPath="yes")} />
            <RegistryValue {attrs(Root="HKLM", Key=REMEMBER_KEY, Name="JournalPath", Value="[JOURNALPATH]",
                                  Type="string")} />
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Complete" Level="1">
      <ComponentRef Id="AddIn" />
      <ComponentRef Id="SharedRegistration" />
      <ComponentRef Id="Settings" />
      <ComponentRef Id="Journal" />
      <ComponentRef Id="SiteSettings" />
    </Feature>
  </Product>
</Wix>
"""


def sql_text(text: str) -> str:
    if "'" in text or "\n" in text:
        raise SystemExit(f"make_wxs.py: no quote or line break in table text: {text!r}")
    return f"'{text}'"


def edits(arch_name: str, version: str) -> list:
    """The table edits that wixl cannot write, one statement each, for msibuild -q."""
    a = ARCHES[arch_name]
    other = ARCHES[a["other"]]
    # Both folders as the installer resolved them (with their final
    # backslash), compared without regard to case. On 32-bit Windows there
    # is no other architecture, and no 64-bit view to read.
    same_folder = 'OTHERARCHDIR AND (OTHERARCHDIR ~= INSTALLDIR) AND NOT (REMOVE ~= "ALL")'
    # A folder spelled so that the text comparison cannot see it is the
    # other one (C:\PROGRA~1\..., C:/..., \.\) is refused too, while the
    # other architecture is installed.
    unclear_folder = ('OTHERARCHDIR AND (INSTALLDIR >< "~" OR INSTALLDIR >< "/" OR INSTALLDIR >< "\\.\\" '
                      'OR INSTALLDIR >< "\\..\\") AND NOT (REMOVE ~= "ALL")')
    if arch_name == "x86":
        same_folder = "VersionNT64 AND " + same_folder
        unclear_folder = "VersionNT64 AND " + unclear_folder
    refusals = (("RefuseSameFolder", SAME_FOLDER, same_folder, 1010),
                ("RefuseUnclearFolder", UNCLEAR_FOLDER, unclear_folder, 1011))
    return [
        # The older product goes before this one is costed, so that a rebuild
        # of the same version replaces it in place.
        "UPDATE InstallExecuteSequence SET Sequence = 1401 WHERE Action = 'RemoveExistingProducts'",
        # The row that finds older products finds this very version too
        # (512, version max inclusive; 1, migrate features, as wixl writes
        # it): a rebuild, with its new product code, replaces the installed
        # one rather than landing beside it. Attributes is part of the key.
        "DELETE FROM Upgrade WHERE ActionProperty = 'WIX_UPGRADE_DETECTED'",
        f"INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty) "
        f"VALUES ('{a['upgrade']}', '{version}', {1 | 512}, 'WIX_UPGRADE_DETECTED')",
        # Property-setting actions, nothing more (wixl marks them no-impersonate).
        "UPDATE CustomAction SET Type = 51 WHERE Action = 'UseRememberedFolder'",
        "UPDATE CustomAction SET Type = 51 WHERE Action = 'SetInstallLocation'",
        "UPDATE CustomAction SET Type = 51 WHERE Action = 'KeepGivenJournalPath'",
        "UPDATE CustomAction SET Type = 51 WHERE Action = 'UseGivenJournalPath'",
        "UPDATE CustomAction SET Type = 51 WHERE Action = 'SetSiteJournalPlace'",
        # Type 19: stop the install with a message, once the folders are resolved.
        *(f"INSERT INTO CustomAction (Action, Type, Target) VALUES ('{action}', 19, "
          f"{sql_text(message.format(other=other['bits']))})" for action, message, _, _ in refusals),
        *(f"INSERT INTO {table} (Action, Condition, Sequence) VALUES ('{action}', {sql_text(condition)}, {sequence})"
          for action, _, condition, sequence in refusals for table in ("InstallUISequence", "InstallExecuteSequence")),
        # The properties a user interface passes on to the elevated install.
        # Never the journal's place: the elevated part of a maintenance run
        # that a standard user starts takes only these, so the place reaches
        # it from an administrator's command line alone.
        "UPDATE Property SET Value = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;INSTALLDIR;REMEMBEREDDIR;OTHERARCHDIR' "
        "WHERE Property = 'SecureCustomProperties'",
        # The DLL is versioned like any binary: its file version and language
        # (the version resource's 0x0409).
        f"UPDATE File SET Version = '{version}.0', Language = '1033' WHERE File = 'AddInDll'",
    ]


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--arch", choices=sorted(ARCHES), required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--dll", required=True)
    parser.add_argument("--settings", required=True)
    parser.add_argument("--journal", required=True)
    parser.add_argument("--site", required=True, help="the site-wide settings file, as shipped")
    parser.add_argument("--help-url", required=True)
    parser.add_argument("--edits", required=True, help="where the table edits go, one SQL statement a line")
    parser.add_argument("out")
    args = parser.parse_args()
    with open(args.edits, "w", encoding="utf-8") as f:
        f.write("\n".join(edits(args.arch, args.version)) + "\n")
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(wxs(args.arch, args.version, os.path.abspath(args.dll), os.path.abspath(args.settings),
                    os.path.abspath(args.journal), os.path.abspath(args.site), args.help_url))


if __name__ == "__main__":
    main()
