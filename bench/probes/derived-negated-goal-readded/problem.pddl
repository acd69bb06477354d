(define (problem rdp) (:domain rd) (:objects r1 r2 - room)
 (:init (dirty r1))
 (:goal (and (visited r2) (not (anyd)))))
