"""A basin's lists as the flow-accounting program reads them, written from their parts: the
control file FLOWAC.IND from its groups and the diversion list FLOWAC.DPL from its diversions.
The one builder of the example basin and the capacity cases (scripts/make-example-basin.py),
the small basin of the end-to-end cases (tests/cases/make_flow_cases.py) and the catalogue's
tiny network (tests/robustness/catalogue.py); the records themselves come from formats.py.

    import basin
    ind = basin.control_file(group1, report_streams=[2, 0, 0], reach_below=[2, 3, 0], ...)
    dpl = basin.diversion_list([(13190100, 1, 0, "UPPER CANAL"), (13195000, 2, 0, "LOWER DITCH")])
"""
import formats


def control_file(group1, *, report_streams, reach_below, processing_order, reservoir_of_reach,
                 averaging_days, reach_kinds, gauged_reaches, flow_lags, diversion_lags,
                 reservoir_lags, reach_names, reservoir_names):
    """FLOWAC.IND: group 1 (its 19 values in file order, diversionCount to shortReportDays),
    groups 2 to 11 (integers; a group of none still takes its line) and the names of groups 12
    (reaches) and 13 (reservoirs)."""
    out = formats.record("FLOWAC.IND", "group 1").line(*group1)
    for group in (report_streams, reach_below, processing_order, reservoir_of_reach, averaging_days,
                  reach_kinds, gauged_reaches, flow_lags, diversion_lags, reservoir_lags):
        out += formats.int_group(group)
    out += formats.name_group(reach_names, formats.record("FLOWAC.IND", "group 12"))
    out += formats.name_group(reservoir_names, formats.record("FLOWAC.IND", "group 13"))
    return out


def diversion_list(diversions):
    """FLOWAC.DPL from (number, reach, type, name) in list order. A name longer than its field
    stays typed past it (the program reads the first 16 columns)."""
    dpl = formats.record("FLOWAC.DPL", "diversion")
    return "".join(dpl.line(number, reach, kind, formats.text(name, 16))[:-1] + name[16:] + "\n"
                   for number, reach, kind, name in diversions)
