#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A relay between two games on 127.0.0.1 that behaves like a slow network.

Every connection made to --listen is carried to --to, each piece of the
stream held back by --delay ms plus a seeded jitter of up to --jitter ms;
pieces never overtake each other, as on a real stream. Writing a number N
into the file --cut cuts every connection at once and turns new ones away
for N seconds. The relay ends by itself after --lifetime seconds. When it
is up it prints its port (with --listen 0, one the system chose) on one
line.
"""
import argparse
import asyncio
import os
import random
import sys
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--listen", type=int, default=0)
    ap.add_argument("--to", type=int, required=True)
    ap.add_argument("--delay", type=int, default=0)
    ap.add_argument("--jitter", type=int, default=0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--cut", default="")
    ap.add_argument("--lifetime", type=float, default=120)
    args = ap.parse_args()
    asyncio.run(Relay(args).run())


class Relay:
    def __init__(self, args):
        self.args = args
        self.random = random.Random(args.seed)
        self.links = set()
        self.closed_until = 0.0

    def hold(self):
        return (self.args.delay + self.random.uniform(0, self.args.jitter)) / 1000.0

    async def pump(self, reader, writer):
        loop = asyncio.get_running_loop()
        queue = asyncio.Queue()
        last = [0.0]

        async def deliver():
            while True:
                at, data = await queue.get()
                if data is None:
                    break
                wait = at - loop.time()
                if wait > 0:
                    await asyncio.sleep(wait)
                writer.write(data)
                await writer.drain()
            writer.close()

        sender = asyncio.create_task(deliver())
        try:
            while True:
                data = await reader.read(65536)
                if not data:
                    break
                at = max(loop.time() + self.hold(), last[0])
                last[0] = at
                queue.put_nowait((at, data))
        except (ConnectionError, OSError):
            pass
        queue.put_nowait((0, None))
        try:
            await sender
        except (ConnectionError, OSError):
            pass

    async def carry(self, client_reader, client_writer):
        if time.monotonic() < self.closed_until:
            client_writer.transport.abort()
            return
        try:
            host_reader, host_writer = await asyncio.open_connection("127.0.0.1", self.args.to)
        except OSError:
            client_writer.transport.abort()
            return
        link = (client_writer, host_writer)
        self.links.add(link)
        await asyncio.gather(self.pump(client_reader, host_writer),
                             self.pump(host_reader, client_writer),
                             return_exceptions=True)
        self.links.discard(link)

    async def watch_cut(self):
        path = self.args.cut
        while path:
            await asyncio.sleep(0.05)
            if not os.path.exists(path):
                continue
            try:
                with open(path) as f:
                    seconds = float(f.read().strip() or "0")
            except (OSError, ValueError):
                continue
            os.remove(path)
            self.closed_until = time.monotonic() + seconds
            for link in list(self.links):
                for w in link:
                    w.transport.abort()
            print(f"cut for {seconds} s", flush=True)

    async def run(self):
        server = await asyncio.start_server(self.carry, "127.0.0.1", self.args.listen)
        print(server.sockets[0].getsockname()[1], flush=True)
        watcher = asyncio.create_task(self.watch_cut())
        await asyncio.sleep(self.args.lifetime)
        watcher.cancel()
        server.close()
        for link in list(self.links):
            for w in link:
                w.transport.abort()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
