(define (problem fgp) (:domain fg) (:objects r1 r2 r3 - room)
 (:init (dirty r1) (lamp r1) (lamp r2))
 (:goal (forall (?r - room) (tidy ?r))))
