#!/usr/bin/python3
"""The calendar questions of one scheduled run, answered with Python's icalendar and
recurring_ical_events (Debian: python3-icalendar, python3-recurring-ical-events), to compare
with `mxb_bench_calendar --search FILE NOW`, which prints the same lines.

    TZ=Europe/Berlin bench/calendar_search.py FILE YYYY-MM-DDTHH:MM:SS

The questions are the program's: which appointments (with a length) run at some moment of the
minute before now, and the first moment after now at which any appointment begins or ends. The
window searched for that grows from two weeks until a boundary turns up inside it or ten years
are searched.
"""
import datetime
import sys

import icalendar
import recurring_ical_events


def local(value):
    if isinstance(value, datetime.datetime):
        if value.tzinfo is not None:
            value = value.astimezone().replace(tzinfo=None)
        return value
    return datetime.datetime(value.year, value.month, value.day)


def categories_text(value):
    lines = value if isinstance(value, list) else [value] if value is not None else []
    return ", ".join(str(name) for line in lines for name in getattr(line, "cats", [line]))


def occurrences(calendar, since, until):
    found = []
    for event in recurring_ical_events.of(calendar).between(since, until):
        if str(event.get("STATUS", "")).upper() == "CANCELLED":
            continue
        start = local(event["DTSTART"].dt)
        if "DTEND" in event:
            end = local(event["DTEND"].dt)
        elif "DURATION" in event:
            end = start + event["DURATION"].dt
        elif not isinstance(event["DTSTART"].dt, datetime.datetime):
            end = start + datetime.timedelta(days=1)
        else:
            end = start
        busy = str(event.get("X-MICROSOFT-CDO-BUSYSTATUS", "")).upper()
        status = {"FREE": 0, "TENTATIVE": 1, "BUSY": 2, "OOF": 3}.get(busy)
        if status is None:
            status = 0 if str(event.get("TRANSP", "")).upper() == "TRANSPARENT" else 1 if str(
                event.get("STATUS", "")).upper() == "TENTATIVE" else 2
        found.append((start, end, status, categories_text(event.get("CATEGORIES"))))
    found.sort(key=lambda o: (o[0], o[1]))
    return found


def text(time):
    return time.strftime("%Y-%m-%dT%H:%M:%S") if time else "none"


def running(calendar, now):
    since = now - datetime.timedelta(minutes=1)
    lines = []
    for start, end, status, categories in occurrences(calendar, since, now + datetime.timedelta(seconds=1)):
        if end > start and end >= since and start <= now:
            lines.append(f"{text(start)} {text(end)} busy {status} categories {categories}")
    return sorted(lines)


def next_boundary(calendar, now):
    span = datetime.timedelta(days=14)
    while span <= datetime.timedelta(days=3660):
        best = None
        for start, end, _, _ in occurrences(calendar, now, now + span):
            if end <= start:
                continue
            for moment in (start, end):
                if moment > now and (best is None or moment < best):
                    best = moment
        if best is not None and best < now + span:
            return best
        span *= 2
    return None


def main():
    with open(sys.argv[1], "rb") as file:
        calendar = icalendar.Calendar.from_ical(file.read())
    now = datetime.datetime.strptime(sys.argv[2], "%Y-%m-%dT%H:%M:%S")
    lines = running(calendar, now)
    print(f"running in the minute before {sys.argv[2]}: {len(lines)}")
    for line in lines:
        print(f"  {line}")
    print(f"next boundary {text(next_boundary(calendar, now))}")


if __name__ == "__main__":
    main()
