#!/usr/bin/env python3
"""Records a radio's IQ samples through SoapySDR as a SigMF pair (NAME.sigmf-meta and
NAME.sigmf-data, cf32_le), tuned as the station tunes it, for replay with
--com N=iq:NAME.sigmf-meta,freq=HZ.

  scripts/record-iq.py --freq 143.049e6 [--device driver=rtlsdr] [--rate 250000]
                       [--gain 30] [--seconds 3600] NAME

Needs Debian's python3-soapysdr and the radio's SoapySDR module."""

import argparse
import json
import sys
import time

import numpy
import SoapySDR
from SoapySDR import SOAPY_SDR_CF32, SOAPY_SDR_RX


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--device", default="", help="SoapySDR device arguments (driver=rtlsdr)")
    parser.add_argument("--freq", type=float, required=True, help="the frequency the station will tune, Hz")
    parser.add_argument("--rate", type=float, default=250000.0, help="samples per second")
    parser.add_argument("--gain", type=float, help="dB; the middle of the radio's range if not given")
    parser.add_argument("--seconds", type=float, default=3600.0)
    parser.add_argument("name", help="the recording's name, without extension")
    args = parser.parse_args()

    radio = SoapySDR.Device(args.device)
    radio.setSampleRate(SOAPY_SDR_RX, 0, args.rate)
    rate = radio.getSampleRate(SOAPY_SDR_RX, 0)
    # A quarter of the rate above the frequency tuned, as the station does: the
    # radio's spike at its centre stays far from the few kHz heard.
    centre = args.freq + rate / 4
    radio.setFrequency(SOAPY_SDR_RX, 0, centre)
    if radio.hasGainMode(SOAPY_SDR_RX, 0):
        radio.setGainMode(SOAPY_SDR_RX, 0, False)
    gains = radio.getGainRange(SOAPY_SDR_RX, 0)
    gain = args.gain if args.gain is not None else (gains.minimum() + gains.maximum()) / 2
    radio.setGain(SOAPY_SDR_RX, 0, gain)

    with open(args.name + ".sigmf-meta", "w") as meta:
        json.dump({"global": {"core:datatype": "cf32_le", "core:sample_rate": rate, "core:version": "1.0.0",
                              "core:recorder": "scripts/record-iq.py"},
                   "captures": [{"core:sample_start": 0, "core:frequency": centre,
                                 "core:datetime": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())}],
                   "annotations": []}, meta, indent=2)

    stream = radio.setupStream(SOAPY_SDR_RX, SOAPY_SDR_CF32)
    radio.activateStream(stream)
    buffer = numpy.zeros(int(rate / 10), numpy.complex64)
    wanted = int(args.seconds * rate)
    written = 0
    try:
        with open(args.name + ".sigmf-data", "wb") as data:
            while written < wanted:
                result = radio.readStream(stream, [buffer], len(buffer), timeoutUs=1000000)
                if result.ret > 0:
                    buffer[:result.ret].tofile(data)
                    written += result.ret
                elif result.ret != SoapySDR.SOAPY_SDR_OVERFLOW:
                    print(f"record-iq: the radio stopped answering ({SoapySDR.errToStr(result.ret)})",
                          file=sys.stderr)
                    break
    except KeyboardInterrupt:
        pass
    finally:
        radio.deactivateStream(stream)
        radio.closeStream(stream)
    print(f"{written / rate:.0f} s recorded in {args.name}.sigmf-data; replay with\n"
          f"  quarne --com 1=iq:{args.name}.sigmf-meta,freq={args.freq:.0f}")


if __name__ == "__main__":
    main()
