/*
 * Builds the texts that guide the user through installing the network extension, and the address
 * of the settings pane for it. The functions keep no state. Each notice gives English first, then
 * Chinese, so a change of wording belongs in both halves.
 */
#include "macos/host/sysex_notices.h"

namespace qm {

// The message spells out the settings path for both version ranges, as no version is passed in;
// its split at 15 must match approvalSettingsAddress.
SysexNotice approvalNotice(const QString& appName, const QString& extensionName) {
    return {QStringLiteral("Allow the ") + appName + QStringLiteral(" network extension / 请允许 ") + appName + QStringLiteral(" 网络扩展"),
            QStringLiteral("macOS needs your permission once before the VPN can start. In System Settings, allow \"") + extensionName +
                QStringLiteral("\" (macOS 15+: General › Login Items & Extensions › Network Extensions; earlier: Privacy & Security), "
                               "then the connection continues by itself.") +
                QStringLiteral("\n\nmacOS 需要你允许一次才能启动 VPN。请在「系统设置」里允许「") + extensionName +
                QStringLiteral("」(macOS 15 以上:通用 › 登录项与扩展 › 网络扩展;更早版本:隐私与安全性),之后连接会自动继续。")};
}

SysexNotice restartNotice(const QString& appName) {
    return {QStringLiteral("Restart required / 需要重启"),
            QStringLiteral("macOS will finish installing the ") + appName + QStringLiteral(" network extension after the next restart.") +
                QStringLiteral("\n\nmacOS 会在下次重启后完成 ") + appName + QStringLiteral(" 网络扩展的安装。")};
}

// The message takes the bundle's file name, since that is the item the user has to find and drag.
SysexNotice moveNotice(const QString& appName, const QString& bundleFileName) {
    return {QStringLiteral("Move ") + appName + QStringLiteral(" to Applications / 请把 ") + appName + QStringLiteral(" 移到「应用程序」"),
            QStringLiteral("macOS only installs network extensions from apps inside the Applications folder. Drag ") + bundleFileName +
                QStringLiteral(" from the disk image (or Downloads) into Applications, open it from there, and connect again.") +
                QStringLiteral("\n\nmacOS 只允许安装位于「应用程序」文件夹内的 App 的网络扩展。请把 ") + bundleFileName +
                QStringLiteral(" 从磁盘映像(或「下载」)拖进「应用程序」,从那里打开后再连接。")};
}

QString approvalSettingsAddress(int systemMajorVersion) {
    // 14 falls through to the privacy pane below; 15 and later get the pane filtered to network
    // extensions.
    if (systemMajorVersion >= 15)
        return QStringLiteral(
            "x-apple.systempreferences:com.apple.ExtensionsPreferences?extensionPointIdentifier="
            "com.apple.system_extension.network_extension.extension-point");
    return QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy");
}

}  // namespace qm
