#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

namespace qm::test {

// PEM file of the CA made with the build; local runs hand it to the app as "extra_ca_file".
QString testCaFile();
QSslCertificate testCaCertificate();

// Makes `config` trust the test CA in addition to the system store. Peer verification is
// left as it is, so names and chains are still checked.
void trustTestCa(QSslConfiguration& config);

}  // namespace qm::test
