/*
 * Runs a mosquitto process for a test to connect to. The constructor does the preparation in
 * order: folder, port, configuration, then password file and certificates if asked for, and last
 * Start(), which polls the port until the broker accepts. Port and configuration stay the same for
 * the object's life, so a test can call Stop() and Start() to play an outage and clients can
 * reconnect to the same Url(). The tools are called by absolute path and must be installed there.
 */
#pragma once

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/tools/ChildProcess.h"

namespace tz4870 {

// A real mosquitto broker for one test, on a free loopback port, with its
// configuration in a folder of its own; stopped (and started again on the
// same port) when the test says, killed with the object.
class TestBroker {
  public:
    // The two options are independent: a broker can ask for a password, use TLS, do both or
    // neither.
    struct Setup {
        // user:password lines for mosquitto_passwd; none: anonymous.
        std::string user;
        std::string password;
        // A CA, and a certificate for "localhost" signed by it: mqtts.
        bool tls = false;
    };

    // Delegates because Setup{} can't serve as a default argument here: its member initializers
    // are not usable until the enclosing class is complete.
    TestBroker() : TestBroker(Setup{}) {}
    explicit TestBroker(Setup brokerSetup) : setup(std::move(brokerSetup)) {
        // The pid separates test processes, and the counter separates several brokers within one.
        folder = std::filesystem::temp_directory_path() /
                 ("tz4870-broker-" + std::to_string(::getpid()) + "-" + std::to_string(++Count()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        port = FreePort();
        std::ofstream config(folder / "mosquitto.conf");
        config << "listener " << port << " 127.0.0.1\n"
               << "persistence false\n"
               << "set_tcp_nodelay true\n";
        // Started as root, mosquitto would become the "mosquitto" user, who
        // cannot read the test's key files.
        if (const passwd* me = ::getpwuid(::getuid())) config << "user " << me->pw_name << "\n";
        if (!setup.user.empty()) {
            // -c creates the file and -b takes the password from the command line, so the tool
            // asks for nothing. Run() waits for it, so the file exists before the broker starts.
            Run({"/usr/bin/mosquitto_passwd", "-b", "-c", (folder / "passwd").string(), setup.user,
                 setup.password});
            config << "allow_anonymous false\npassword_file " << (folder / "passwd").string() << "\n";
        } else {
            config << "allow_anonymous true\n";
        }
        if (setup.tls) {
            MakeCertificates();
            config << "cafile " << (folder / "ca.pem").string() << "\ncertfile "
                   << (folder / "server.pem").string() << "\nkeyfile " << (folder / "server.key").string()
                   << "\n";
        }
        // Flushes the text to disk. Otherwise it could sit in the stream's buffer until the
        // constructor returns, after the broker has already read the file.
        config.close();
        Start();
    }
    ~TestBroker() {
        Stop();
        std::filesystem::remove_all(folder);
    }
    TestBroker(const TestBroker&) = delete;
    TestBroker& operator=(const TestBroker&) = delete;

    // Starts the broker on the existing configuration, so it also serves for a restart after
    // Stop(). It returns at the first accepted connection, or after 10 s without one, and doesn't
    // report which.
    void Start() {
        process = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/sbin/mosquitto", "-c", (folder / "mosquitto.conf").string()},
            std::vector<std::string>{});
        // Ready once it accepts a connection.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Accepts() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void Stop() {
        // Lets the destructor run after a test has already stopped the broker, and makes a second
        // Stop() harmless.
        if (!process) return;
        process->Signal(SIGTERM);
        process->Wait(std::chrono::seconds(10));
        process.reset();
    }

    // With TLS the host has to be "localhost", the name in the certificate; the numeric address
    // would fail a client's host name check. The password is not part of the URL.
    std::string Url(const std::string& user = "") const {
        return std::string(setup.tls ? "mqtts://" : "mqtt://") + (user.empty() ? "" : user + "@") +
               (setup.tls ? "localhost" : "127.0.0.1") + ":" + std::to_string(port);
    }
    // The file is there only when Setup::tls was set; the path is returned either way.
    std::filesystem::path CaFile() const { return folder / "ca.pem"; }
    const std::filesystem::path& Folder() const { return folder; }
    int Port() const { return port; }

  private:
    // A static inside an inline function is one object for the whole program, so test files that
    // include this header draw from the same count.
    static int& Count() {
        static int count = 0;
        return count;
    }

    // Binding to port 0 makes the kernel pick an unused port, which getsockname() then reads back.
    // The socket is closed before returning so that the broker can bind the number itself.
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(s);
        return ntohs(address.sin_port);
    }

    // A completed TCP connect is enough to show that the broker is listening. No MQTT is spoken,
    // and the socket is closed at once.
    bool Accepts() const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        return connected;
    }

    // Waits for the tool to finish, up to 30 s, because later steps read the files it writes.
    static void Run(const std::vector<std::string>& argv) {
        ChildProcess child(argv, {});
        child.Wait(std::chrono::seconds(30));
    }

    // The order matters: the CA's key and certificate first, then the server's key and request,
    // and last the request signed with the CA's key. Keys are left without a passphrase (-nodes)
    // so that nothing stops to ask for one.
    void MakeCertificates() const {
        const auto at = [this](const char* name) { return (folder / name).string(); };
        // EC keys: made in milliseconds, unlike RSA.
        Run({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-keyout", at("ca.key"), "-out", at("ca.pem"), "-days", "2", "-subj",
             "/CN=tz4870 test CA"});
        Run({"/usr/bin/openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", at("server.key"), "-out", at("server.csr"), "-subj", "/CN=localhost"});
        // Clients match the host against subjectAltName, so the name has to be there as well as in
        // the CN. The temporary stream closes at the end of this statement, before openssl reads
        // the file.
        std::ofstream(at("san.cnf")) << "subjectAltName=DNS:localhost\n";
        Run({"/usr/bin/openssl", "x509", "-req", "-in", at("server.csr"), "-CA", at("ca.pem"), "-CAkey",
             at("ca.key"), "-CAcreateserial", "-out", at("server.pem"), "-days", "2", "-extfile",
             at("san.cnf")});
    }

    Setup setup;
    std::filesystem::path folder;
    int port = 0;
    std::unique_ptr<ChildProcess> process;
};

}  // namespace tz4870
