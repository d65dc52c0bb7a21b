#!/usr/bin/python3
"""The FTP server the uploader's tests talk to, on the loopback only.

Prints "port N" once it listens, logs what it was asked to a file, and ends by itself:
when its standard input closes (its parent has ended or let it go) or after its
lifetime, whichever comes first. Lines on standard input change its manners:
"refuse-logins", "accept-logins".
"""

import argparse
import os
import sys
import threading
import time

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

refusing_logins = threading.Event()


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--user", default="meteor")
    parser.add_argument("--password", default="")
    parser.add_argument("--perm", default="elradfmw")
    parser.add_argument("--address", default="127.0.0.1", choices=["127.0.0.1", "::1"])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=60.0)
    parser.add_argument("--read-limit", type=int, default=0, help="bytes a second taken from an upload")
    parser.add_argument("--hang-on", default="", help="a command never answered")
    parser.add_argument("--stall-data", action="store_true", help="freeze at an upload's first bytes")
    parser.add_argument("--refuse-logins", action="store_true")
    return parser.parse_args()


class Log:
    def __init__(self, path):
        self.file = open(path, "a", buffering=1)
        self.lock = threading.Lock()

    def line(self, text):
        with self.lock:
            self.file.write(text + "\n")


class Authorizer(DummyAuthorizer):
    def validate_authentication(self, username, password, handler):
        if refusing_logins.is_set():
            raise AuthenticationFailed("Authentication failed.")
        super().validate_authentication(username, password, handler)


class FrozenDTPHandler(DTPHandler):
    lifetime = 60.0

    def handle_read(self):
        time.sleep(self.lifetime)  # the whole server stops: no data read, no reply

    handle_read_event = handle_read  # what the event loop calls


def make_handler(arguments, log):
    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            log.line("command " + ("PASS" if cmd == "PASS" else line))
            if cmd == arguments.hang_on:
                return
            super().pre_process_command(line, cmd, arg)

        def on_login_failed(self, username, password):
            log.line("login-failed " + username)

        def on_file_received(self, file):
            log.line("received " + os.path.relpath(file, arguments.root))

    if arguments.stall_data:
        FrozenDTPHandler.lifetime = arguments.lifetime
        Handler.dtp_handler = FrozenDTPHandler
    elif arguments.read_limit:
        ThrottledDTPHandler.read_limit = arguments.read_limit
        Handler.dtp_handler = ThrottledDTPHandler
    authorizer = Authorizer()
    authorizer.add_user(arguments.user, arguments.password, arguments.root, perm=arguments.perm)
    Handler.authorizer = authorizer
    Handler.banner = "test server ready"
    Handler.auth_failed_timeout = 0  # refuse at once, not after pyftpdlib's pause of 3 s
    return Handler


def follow_standard_input():
    for line in sys.stdin:
        command = line.strip()
        if command == "refuse-logins":
            refusing_logins.set()
        elif command == "accept-logins":
            refusing_logins.clear()
        print("done " + command, flush=True)
    os._exit(0)


def end_after(seconds):
    time.sleep(seconds)
    os._exit(3)


def main():
    arguments = parse_arguments()
    if arguments.refuse_logins:
        refusing_logins.set()
    log = Log(arguments.log)
    server = FTPServer((arguments.address, arguments.port), make_handler(arguments, log))
    threading.Thread(target=follow_standard_input, daemon=True).start()
    threading.Thread(target=end_after, args=(arguments.lifetime,), daemon=True).start()
    print("port %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
