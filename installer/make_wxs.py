#!/usr/bin/env python3
"""Writes the WiX source of one installer package.

  make_wxs.py --arch x64|x86 --version 2.8.0 --dll PATH --settings PATH OUT.wxs

The COM registration is the registry table of DllRegisterServer
(windows/com/registry_entries.txt), written as the package's own
RegistryValue rows: the package never runs the DLL.
"""
import argparse
import os
import sys
from xml.sax.saxutils import quoteattr

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "windows", "com"))
import registry_table  # noqa: E402

PRODUCT = "QorERPSwitchTAXCategory"
# Fixed for the life of the product: what makes a later package replace an
# earlier one of the same architecture.
ARCHES = {
    "x64": {"upgrade": "{5B0C7E3A-2F64-4C1D-9A6E-0D8F3B1C7A64}", "addin": "{8E21A0C4-6B7D-4F59-A3E2-7C1D9B4F0A64}",
            "settings": "{D3F6A9B2-1E4C-4A8D-B5F7-2C9E0A6B3D64}", "folder": "ProgramFiles64Folder",
            "syskind": "win64", "win64": "yes"},
    "x86": {"upgrade": "{A7D4C2E9-3B61-4F0E-8C5A-9E2B7D1F4C86}", "addin": "{4C9B2E7D-0A3F-4E68-91D5-B6F8C3A2E086}",
            "settings": "{F1B8D5C3-7E2A-4936-A0C4-5D9E1B7F2A86}", "folder": "ProgramFilesFolder",
            "syskind": "win32", "win64": "no"},
}
DOWNGRADE = ("A newer version of QorERPSwitchTAXCategory is already installed on this machine. "
             "Uninstall it first to install this older version.")
# Where the package remembers its folder, so an upgrade lands in the same one.
REMEMBER_KEY = r"Software\QorERPSwitchTAXCategory"


def attrs(**values) -> str:
    return " ".join(f"{k}={quoteattr(v)}" for k, v in values.items() if v is not None)


def registry_xml(arch: dict) -> list:
    entries = registry_table.entries(os.path.join(root, "windows", "com", "registry_entries.txt"),
                                     os.path.join(root, "windows", "com", "QorERPSwitchTAXCategory.idl"),
                                     arch["syskind"])
    lines = []
    for e in entries:
        data = "[#AddInDll]" if e.data == registry_table.DLL else e.data.replace("[", "[\\[]")
        lines.append(f'<RegistryValue {attrs(Root="HKCR", Key=e.key, Name=e.name, Value=data, Type="string")} />')
    return lines


def wxs(arch_name: str, version: str, dll: str, settings: str) -> str:
    a = ARCHES[arch_name]
    reg = "\n            ".join(registry_xml(a))
    return f"""<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product {attrs(Id="*", Name=PRODUCT, Language="1033", Version=version, Manufacturer=PRODUCT,
                  UpgradeCode=a["upgrade"])}>
    <Package {attrs(InstallerVersion="500", Compressed="yes", InstallScope="perMachine",
                    Description=f"{PRODUCT} {version} ({arch_name})")} />
    <MajorUpgrade {attrs(DowngradeErrorMessage=DOWNGRADE)} />
    <Media Id="1" Cabinet="addin.cab" EmbedCab="yes" />
    <Property Id="INSTALLDIR">
      <RegistrySearch {attrs(Id="PreviousFolder", Root="HKLM", Key=REMEMBER_KEY, Name="InstallDir", Type="raw",
                             Win64=a["win64"])} />
    </Property>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory {attrs(Id=a["folder"])}>
        <Directory {attrs(Id="INSTALLDIR", Name=PRODUCT)}>
          <Component {attrs(Id="AddIn", Guid=a["addin"], Win64=a["win64"])}>
            <File {attrs(Id="AddInDll", Name=f"{PRODUCT}.dll", Source=os.path.basename(dll), KeyPath="yes")} />
            {reg}
            <RegistryValue {attrs(Root="HKLM", Key=REMEMBER_KEY, Name="InstallDir", Value="[INSTALLDIR]",
                                  Type="string")} />
          </Component>
          <Component {attrs(Id="Settings", Guid=a["settings"], Win64=a["win64"])}>
            <File {attrs(Id="SettingsIni", Name=f"{PRODUCT}.ini", Source=os.path.basename(settings), KeyPath="yes")} />
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Complete" Level="1">
      <ComponentRef Id="AddIn" />
      <ComponentRef Id="Settings" />
    </Feature>
  </Product>
</Wix>
"""


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--arch", choices=sorted(ARCHES), required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--dll", required=True)
    parser.add_argument("--settings", required=True)
    parser.add_argument("out")
    args = parser.parse_args()
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(wxs(args.arch, args.version, os.path.abspath(args.dll), os.path.abspath(args.settings)))


if __name__ == "__main__":
    main()
