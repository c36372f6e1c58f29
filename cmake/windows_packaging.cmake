# Windows packages (filled below)
