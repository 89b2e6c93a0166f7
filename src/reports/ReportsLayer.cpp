// The reports layer: PDF, spreadsheet, data files and the graph picture.
