#!/usr/bin/python3
"""The calendar questions of one scheduled run, answered with Python's icalendar and
recurring_ical_events (Debian: python3-icalendar, python3-recurring-ical-events), to compare
with `mxb_bench_calendar --search FILE NOW`, which prints the same three lines.

    TZ=Europe/Berlin bench/calendar_search.py FILE YYYY-MM-DDTHH:MM:SS

The search is the program's: the occurrences that end today or later, in start order (equal
starts shorter first); the first that starts now or later gives its start, the first that is
running gives its end; with outputs the times count to the minute. The window of occurrences
grows from two weeks until a boundary turns up or ten years are searched.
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


def boundary(calendar, now, outputs, starts_only):
    minute = (lambda t: t.replace(second=0, microsecond=0)) if outputs else (lambda t: t)
    today = now.replace(hour=0, minute=0, second=0, microsecond=0)
    span = datetime.timedelta(days=14)
    while span <= datetime.timedelta(days=3660):
        for start, end, status, categories in occurrences(calendar, today, today + span):
            if end < today:
                continue
            if minute(start) >= minute(now):
                return start, 1, status, categories
            if not starts_only and minute(end) >= minute(now):
                return end, 2, status, categories
        span *= 2
    return None, 0, 0, ""


def text(time):
    return time.strftime("%Y-%m-%dT%H:%M:%S") if time else "none"


def main():
    with open(sys.argv[1], "rb") as file:
        calendar = icalendar.Calendar.from_ical(file.read())
    now = datetime.datetime.strptime(sys.argv[2], "%Y-%m-%dT%H:%M:%S")
    time, kind, status, categories = boundary(calendar, now, True, False)
    print(f"boundary {text(time)} kind {kind} busy {status} categories {categories}")
    print(f"next start {text(boundary(calendar, now, True, True)[0])}")
    print(f"schedule {text(boundary(calendar, now, False, False)[0])}")


if __name__ == "__main__":
    main()
