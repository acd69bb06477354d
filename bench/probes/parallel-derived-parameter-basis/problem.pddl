(define (problem roads1) (:domain roads) (:objects a b c d)
 (:init (home a) (link a b) (link b c) (link c d))
 (:goal (and (visited c) (visited a) (cut-done) (rehomed))))
