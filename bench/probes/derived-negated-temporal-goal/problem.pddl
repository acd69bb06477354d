(define (problem ngp) (:domain ng) (:objects r1 r2 r3 - room) (:init (dirty r1) (dirty r3)) (:goal (not (anyd))))
